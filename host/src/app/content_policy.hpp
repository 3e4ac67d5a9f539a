#pragma once
// The rules the page runs under: the content security policy of the entry document, the
// origins whose responses need no CORS headers, which main-frame navigations are allowed,
// and which shell operations the page may call besides the program's own commands.

#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace driftlantern {

// Our page origin is a custom scheme, so `connect-src` also names 'self': without it the
// page cannot fetch its own embedded files. Scripts the host injects at document start are
// exempt from the policy, so no hashes are added.
extern const char* const kContentSecurityPolicy;

// The policy header for an embedded file, or empty when the file carries none.
std::string content_policy_for(std::string_view path);

// Model providers and cloud servers often send no CORS headers; the page may still call them.
std::vector<std::string> cors_allowlist();

// A main-frame navigation may only stay on the program's own origin (e.g.
// "driftlantern-app://localhost"); remote documents are never shown in the window.
bool is_navigation_allowed(std::string_view uri, std::string_view own_origin);

// The shell operations of the window's permission set (the program's own commands are
// allowed separately). Anything else, e.g. "window:set-title", is refused.
bool is_shell_operation_allowed(std::string_view operation);
Error shell_operation_refused(std::string_view operation);

}  // namespace driftlantern
