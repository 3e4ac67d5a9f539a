// Registers the program as the current user's handler of driftlantern:// links.
#pragma once

#include "app/result.hpp"

namespace driftlantern {

// Writes the desktop entry under $XDG_DATA_HOME/applications and makes it the default
// handler of each deep-link scheme (recorded by GIO in mimeapps.list).
Status register_url_schemes();

}  // namespace driftlantern
