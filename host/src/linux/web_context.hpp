// The web context: persistent storage for the current user, the app scheme and, in
// automation mode, WebDriver control.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "linux/gobject_ptr.hpp"

namespace driftlantern {

// Whether DRIFTLANTERN_AUTOMATION=1: WebKitWebDriver may drive the window (end-to-end tests).
bool automation_requested();

// Storage lives under $XDG_DATA_HOME/<identifier> and $XDG_CACHE_HOME/<identifier>, so local
// storage of the app origin persists across runs.
GObjectPtr<WebKitWebContext> create_web_context();

// Lets WebKitWebDriver drive the program: names the application "driftlantern-desktop" for
// the driver and hands it the main view when the session asks for one.
void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view);

}  // namespace driftlantern
