// Maps a request URI of the interface's scheme to a key of the embedded file table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace driftlantern {

// "driftlantern-app://localhost/assets/a.js?x#y" -> "assets/a.js"; the root -> "index.html".
// Nothing for another scheme or host, undecodable escapes, or ".." segments.
std::optional<std::string> embedded_path_for_uri(std::string_view uri);

}  // namespace driftlantern
