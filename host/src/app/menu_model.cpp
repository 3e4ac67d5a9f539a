/*
 * Builds the platform-neutral menu tree. standard_menu gives File, Edit, Window and Help, and
 * with_settings_item adds the custom Settings item, so application_menu ends with Settings first
 * under the standard File menu.
 */
#include "app/menu_model.hpp"

#include <algorithm>

namespace driftlantern {

Menu standard_menu() {
    using A = StandardAction;
    return {
        MenuItem::submenu("File",
                          {MenuItem::standard_item(A::close_window, "Close Window", "CmdOrCtrl+W"),
                           MenuItem::standard_item(A::quit, "Quit", "CmdOrCtrl+Q")}),
        MenuItem::submenu(
            "Edit", {MenuItem::standard_item(A::undo, "Undo", "CmdOrCtrl+Z"),
                     MenuItem::standard_item(A::redo, "Redo", "CmdOrCtrl+Y"), MenuItem::separator(),
                     MenuItem::standard_item(A::cut, "Cut", "CmdOrCtrl+X"),
                     MenuItem::standard_item(A::copy, "Copy", "CmdOrCtrl+C"),
                     MenuItem::standard_item(A::paste, "Paste", "CmdOrCtrl+V"),
                     MenuItem::standard_item(A::select_all, "Select All", "CmdOrCtrl+A")}),
        MenuItem::submenu("Window", {MenuItem::standard_item(A::minimize, "Minimize"),
                                     MenuItem::standard_item(A::maximize, "Maximize")}),
        MenuItem::submenu("Help", {MenuItem::standard_item(A::about, "About Driftlantern")}),
    };
}

MenuItem settings_item() {
    // A custom action with no standard action; activation reports settings_menu_id, the same text
    // as the open-settings event name.
    return {MenuItem::Kind::action, settings_menu_id,     "Settings",
            "CmdOrCtrl+,",          StandardAction::none, {}};
}

Menu with_settings_item(Menu menu) {
    // Only a top-level submenu titled exactly "File" matches; nested submenus and other spellings
    // are not searched, so a menu titled "file" would get a second File menu in front of it.
    const auto file = std::find_if(menu.begin(), menu.end(), [](const MenuItem& item) {
        return item.kind == MenuItem::Kind::submenu && item.text == "File";
    });
    if (file != menu.end()) {
        // Settings goes before the existing items with no separator; only the newly built File
        // menu below adds one.
        file->children.insert(file->children.begin(), settings_item());
        return menu;
    }
    using A = StandardAction;
    menu.insert(
        menu.begin(),
        MenuItem::submenu("File",
                          {settings_item(), MenuItem::separator(),
                           MenuItem::standard_item(A::close_window, "Close Window", "CmdOrCtrl+W"),
                           MenuItem::standard_item(A::quit, "Quit", "CmdOrCtrl+Q")}));
    return menu;
}

Menu application_menu() {
    return with_settings_item(standard_menu());
}

}  // namespace driftlantern
