// The shell: single instance (GtkApplication), deep links, the window, the menu and the
// command bridge, started in that order.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/command_router.hpp"
#include "app/configuration.hpp"
#include "app/deep_links.hpp"
#include "linux/bridge.hpp"
#include "linux/gobject_ptr.hpp"
#include "linux/host_commands.hpp"
#include "linux/main_window.hpp"
#include "linux/scheme_handler.hpp"

namespace driftlantern {

class Application {
  public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the shell until the window closes; returns the process's exit status.
    int run(const Configuration& configuration, int argc, char** argv);

  private:
    static void on_startup(GApplication*, gpointer self);
    static int on_command_line(GApplication*, GApplicationCommandLine*, gpointer self);

    GObjectPtr<GtkApplication> create_application(GApplicationFlags flags);
    void open_main_window(const std::vector<std::string>& arguments);
    Status set_up(MainWindow& window);
    void fatal(const std::string& message);
    void emit(std::string_view event, const nlohmann::json& payload);
    WebKitWebView* main_view() const;

    CommandRouter router_;
    DeepLinkStore deep_links_;
    Bridge bridge_;
    const Configuration* configuration_ = nullptr;
    HostIntegration integration_;
    std::unique_ptr<SchemeHandler> scheme_handler_;
    GObjectPtr<GtkApplication> application_;
    GObjectPtr<WebKitWebContext> context_;
    MenuHandlers menu_handlers_;  // referenced by the menu items
    std::unique_ptr<MainWindow> window_;
    std::optional<int> fatal_status_;
    bool display_ready_ = false;
};

}  // namespace driftlantern
