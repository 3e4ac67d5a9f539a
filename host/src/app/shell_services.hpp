#pragma once
// What the host commands need from the platform: the credential store, native dialogs and
// the system URL opener. Each answers asynchronously through its callback on the main
// thread, so a keyring prompt or an open dialog never blocks the window.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_requests.hpp"
#include "app/result.hpp"

namespace driftlantern {

class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    // A missing entry yields nullopt, not a failure.
    virtual void read(const std::string& service, const std::string& account,
                      std::function<void(Result<std::optional<std::string>>)> done) = 0;
    virtual void write(const std::string& service, const std::string& account,
                       const std::string& secret, std::function<void(Status)> done) = 0;
    // Deleting a missing entry succeeds.
    virtual void remove(const std::string& service, const std::string& account,
                        std::function<void(Status)> done) = 0;
};

class ShellDialogs {
  public:
    virtual ~ShellDialogs() = default;
    // The chosen paths; empty when the user cancelled.
    virtual void open_file(const OpenFileRequest& request,
                           std::function<void(std::vector<std::string>)> done) = 0;
    virtual void save_file(const SaveFileRequest& request,
                           std::function<void(std::optional<std::string>)> done) = 0;
    // The label of the chosen button.
    virtual void message(const MessageRequest& request, std::function<void(std::string)> done) = 0;
};

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url, std::function<void(Status)> done) = 0;
};

}  // namespace driftlantern
