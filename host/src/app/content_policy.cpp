#include "app/content_policy.hpp"

#include <algorithm>
#include <array>

namespace driftlantern {

const char* const kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' asset: data: blob:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self' 'unsafe-eval'; worker-src 'self' blob:; child-src 'self' blob:; "
    "connect-src 'self' ipc: http: https:";

std::string content_policy_for(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path == "index.html" || path.empty()) return kContentSecurityPolicy;
    return {};
}

std::vector<std::string> cors_allowlist() {
    return {"http://*/*", "https://*/*"};
}

bool is_navigation_allowed(std::string_view uri, std::string_view own_origin) {
    // The origin must be followed by the path (or nothing), so that
    // "driftlantern-app://localhost.evil/" does not pass as "driftlantern-app://localhost".
    if (own_origin.empty() || uri.substr(0, own_origin.size()) != own_origin) return false;
    if (uri.size() == own_origin.size()) return true;
    char next = uri[own_origin.size()];
    return next == '/' || next == '?' || next == '#';
}

namespace {

// Operation names are "area:operation". Listening and unlistening happen inside the page;
// the host is asked only to emit.
constexpr std::array<std::string_view, 9> kAllowedShellOperations{
    "event:emit",  "event:emit-to",  "app:version",     "app:identifier",        "dialog:open",
    "dialog:save", "dialog:message", "opener:open-url", "deep-link:get-current",
};

}  // namespace

bool is_shell_operation_allowed(std::string_view operation) {
    return std::find(kAllowedShellOperations.begin(), kAllowedShellOperations.end(), operation) !=
           kAllowedShellOperations.end();
}

Error shell_operation_refused(std::string_view operation) {
    return Error{"The operation " + std::string(operation) +
                 " is not allowed by the window's permissions."};
}

}  // namespace driftlantern
