// The desktop entry that registers the program as the handler of driftlantern:// links.
#pragma once

#include <string>
#include <string_view>

namespace driftlantern {

// Quotes one argument of a desktop entry's Exec key (double quotes with the reserved
// characters escaped, '%' doubled), so any executable path survives the launcher.
std::string quote_exec_argument(std::string_view argument);

// The text of "<identifier>.desktop" for the executable at `executable_path`.
std::string scheme_handler_desktop_entry(std::string_view executable_path);

// The MIME type under which the desktop records the handler of a URL scheme.
std::string scheme_handler_mime_type(std::string_view scheme);

}  // namespace driftlantern
