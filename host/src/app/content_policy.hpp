#pragma once
// The rules the page runs under: the content security policy of the entry document and the
// origins whose responses need no CORS headers.

#include <string>
#include <string_view>
#include <vector>

namespace driftlantern {

// Our page origin is a custom scheme, so `connect-src` also names 'self': without it the
// page cannot fetch its own embedded files. Scripts the host injects at document start are
// exempt from the policy, so no hashes are added.
extern const char* const kContentSecurityPolicy;

// The policy header for an embedded file, or empty when the file carries none.
std::string content_policy_for(std::string_view path);

// Model providers and cloud servers often send no CORS headers; the page may still call them.
std::vector<std::string> cors_allowlist();

}  // namespace driftlantern
