// The credential store on Linux: the desktop's secret service through libsecret, one item
// per service and account in the default collection. Every call is asynchronous, so a
// keyring that prompts to unlock never freezes the window.
#pragma once

#include "app/shell_services.hpp"

namespace driftlantern {

class SecretServiceStore : public CredentialStore {
  public:
    void read(const std::string& service, const std::string& account,
              std::function<void(Result<std::optional<std::string>>)> done) override;
    void write(const std::string& service, const std::string& account, const std::string& secret,
               std::function<void(Status)> done) override;
    void remove(const std::string& service, const std::string& account,
                std::function<void(Status)> done) override;
};

}  // namespace driftlantern
