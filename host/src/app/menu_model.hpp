// Platform-neutral application menu: the shell's standard menu plus the Settings item.
#pragma once

#include <string>
#include <vector>

namespace driftlantern {

// Items whose behaviour the shell supplies itself.
enum class StandardAction {
    none,
    close_window,
    quit,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    minimize,
    maximize,
    about,
};

struct MenuItem {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::action;
    std::string id;           // reported on activation (custom items)
    std::string text;         // label; for submenus the title matched by the File rule
    std::string accelerator;  // e.g. "CmdOrCtrl+,"; empty when none
    StandardAction standard = StandardAction::none;
    std::vector<MenuItem> children;  // submenus only

    static MenuItem separator() { return {Kind::separator, {}, {}, {}, StandardAction::none, {}}; }
    static MenuItem submenu(std::string text, std::vector<MenuItem> children) {
        return {Kind::submenu, {}, std::move(text), {}, StandardAction::none, std::move(children)};
    }
    static MenuItem standard_item(StandardAction action, std::string text,
                                  std::string accelerator = {}) {
        return {Kind::action, {}, std::move(text), std::move(accelerator), action, {}};
    }
};

using Menu = std::vector<MenuItem>;

inline constexpr const char* settings_menu_id = "open-settings";

// File, Edit, Window and Help, as the shell provides them.
Menu standard_menu();

// The Settings item (id "open-settings", "Settings", "CmdOrCtrl+,").
MenuItem settings_item();

// Inserts Settings at position 0 of the first top-level submenu titled exactly "File"; when
// there is none, puts a new File submenu (Settings, separator, close window, quit) first.
Menu with_settings_item(Menu menu);

// The application's menu: the standard one with Settings added.
Menu application_menu();

}  // namespace driftlantern
