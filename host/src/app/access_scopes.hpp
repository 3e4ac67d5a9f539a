#pragma once
// What the page may reach through the host: files the user chose in a dialog during this
// run, the program's own credential services, and the URL kinds the system opener takes.

#include <set>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace driftlantern {

// Paths returned by an open or save dialog; each stays allowed, for reading and writing,
// until the process ends. Matching is by the exact text the dialog returned.
class PathScope {
  public:
    void allow(const std::string& path) { allowed_.insert(path); }
    Status check(const std::string& path) const;

  private:
    std::set<std::string, std::less<>> allowed_;
};

extern const char* const kSettingsCredentialService;
extern const char* const kCloudCredentialService;

// Only the program's own services: the page must not read other programs' secrets.
Status check_credential_service(std::string_view service);

// "http://*", "https://*", "mailto:*" and "tel:*".
Status check_openable_url(std::string_view url);

}  // namespace driftlantern
