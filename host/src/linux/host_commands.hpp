// The plug for the host's own commands (files, credentials, dialogs, URL opener) and for
// what they need from the web view. The shell calls register_host_commands once, before
// the window exists, and applies the returned integration to the web view and the scheme.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_router.hpp"
#include "app/content_types.hpp"
#include "linux/shell_context.hpp"

namespace driftlantern {

struct HostIntegration {
    // Extra response headers for an embedded file, e.g. the content policy on index.html.
    std::function<HttpHeaders(std::string_view path)> response_headers;
    // Script sources injected at document start into every document (exempt from the CSP).
    std::vector<std::string> start_scripts;
    // Origins the page may fetch without CORS headers (webkit_web_view_set_cors_allowlist).
    std::vector<std::string> cors_allowlist;
};

HostIntegration register_host_commands(CommandRouter& router, const ShellContext& shell);

}  // namespace driftlantern
