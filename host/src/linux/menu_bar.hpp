// Builds the GTK menu bar from the platform-neutral menu model.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/menu_model.hpp"
#include "app/result.hpp"

namespace driftlantern {

struct MenuHandlers {
    std::function<void(const std::string& id)> on_custom_item;  // items with an id
    std::function<void(StandardAction)> on_standard_item;
};

// Only custom items (Settings) get real GTK accelerators: an accelerator wins over the web
// view, so the edit items merely show their keys and leave Ctrl+Z/Y/X/C/V/A to the page.
Result<GtkWidget*> build_menu_bar(const Menu& menu, GtkAccelGroup* accelerators,
                                  const MenuHandlers& handlers);

// "CmdOrCtrl+," -> GDK key and modifiers; false when the text is not understood.
bool parse_accelerator(const std::string& text, guint& key, GdkModifierType& modifiers);

}  // namespace driftlantern
