// Native dialogs on Linux: GtkFileChooserNative for open and save (portal-aware), and a
// GtkMessageDialog with the requested buttons. Each is shown modal to the main window and
// answers through its callback when the user responds; nothing blocks the event loop.
#pragma once

#include <gtk/gtk.h>

#include "app/shell_services.hpp"

namespace driftlantern {

class GtkDialogs : public ShellDialogs {
  public:
    // `parent` yields the main window, or nullptr when there is none.
    explicit GtkDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

    void open_file(const OpenFileRequest& request,
                   std::function<void(std::vector<std::string>)> done) override;
    void save_file(const SaveFileRequest& request,
                   std::function<void(std::optional<std::string>)> done) override;
    void message(const MessageRequest& request, std::function<void(std::string)> done) override;

  private:
    std::function<GtkWindow*()> parent_;
};

}  // namespace driftlantern
