// What the shell offers to command handlers that need the window or the page.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/configuration.hpp"

namespace driftlantern {

struct ShellContext {
    const Configuration& configuration;
    // The main window, or nullptr before it exists / after it closed (dialog parent).
    std::function<GtkWindow*()> main_window;
    // Sends an event to every listener of the page (window.__driftlanternEmit).
    std::function<void(std::string_view event, const nlohmann::json& payload)> emit;
};

}  // namespace driftlantern
