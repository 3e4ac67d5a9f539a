/*
 * Supplies the page's content security policy, attached only to the entry document, and the origin
 * patterns exempt from CORS.
 */
#include "app/content_policy.hpp"

namespace driftlantern {

const char* const kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' asset: data: blob:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self' 'unsafe-eval'; worker-src 'self' blob:; child-src 'self' blob:; "
    "connect-src 'self' ipc: http: https:";

std::string content_policy_for(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Leading slashes are stripped first, so "/", "" and "//index.html" all get the policy; every
    // other file gets an empty string.
    if (path == "index.html" || path.empty()) return kContentSecurityPolicy;
    return {};
}

std::vector<std::string> cors_allowlist() {
    return {"http://*/*", "https://*/*"};
}

}  // namespace driftlantern
