/*
 * Checks the built-in application menu and with_settings_item, which puts a Settings entry at the
 * top of the first submenu titled exactly "File". When no such submenu exists, it adds a new File
 * menu instead. The texts helper flattens one menu level into its labels so a whole ordering can
 * be compared in one expectation.
 */
#include "app/menu_model.hpp"

#include <gtest/gtest.h>

namespace driftlantern {
namespace {

// Separators carry no text, so they are shown as "---" to keep their position visible in the
// comparison.
std::vector<std::string> texts(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.kind == MenuItem::Kind::separator ? "---" : item.text);
    return out;
}

TEST(MenuModel, SettingsGoesFirstIntoTheExistingFileMenu) {
    const Menu menu = application_menu();
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
    const auto& file = menu[0].children;
    // In the built-in menu, Settings sits directly above Close Window with no separator between
    // them.
    EXPECT_EQ(texts(file), (std::vector<std::string>{"Settings", "Close Window", "Quit"}));
    EXPECT_EQ(file[0].id, "open-settings");
    EXPECT_EQ(file[0].accelerator, "CmdOrCtrl+,");
    EXPECT_EQ(texts(menu[1].children), (std::vector<std::string>{"Undo", "Redo", "---", "Cut",
                                                                 "Copy", "Paste", "Select All"}));
}

TEST(MenuModel, OnlyASubmenuTitledExactlyFileQualifies) {
    Menu menu{MenuItem::standard_item(StandardAction::quit, "File"),  // an item, not a submenu
              MenuItem::submenu("file", {}), MenuItem::submenu("Edit", {})};
    // No item qualifies here: the first "File" is a plain item and "file" differs in case. So a
    // new File menu is placed at the front and the original three items follow unchanged.
    const Menu result = with_settings_item(menu);
    EXPECT_EQ(texts(result), (std::vector<std::string>{"File", "File", "file", "Edit"}));
    // The added menu holds Settings, a separator, then the standard Close Window and Quit actions,
    // in that order.
    EXPECT_EQ(texts(result[0].children),
              (std::vector<std::string>{"Settings", "---", "Close Window", "Quit"}));
    EXPECT_EQ(result[0].children[2].standard, StandardAction::close_window);
    EXPECT_EQ(result[0].children[3].standard, StandardAction::quit);
    EXPECT_TRUE(result[2].children.empty());
}

TEST(MenuModel, TheFirstOfTwoFileMenusGetsSettings) {
    const Menu result =
        with_settings_item({MenuItem::submenu("File", {}), MenuItem::submenu("File", {})});
    // Only the first File menu receives Settings, and into an empty menu it goes alone, with no
    // separator added.
    EXPECT_EQ(result[0].children.size(), 1u);
    EXPECT_TRUE(result[1].children.empty());
}

}  // namespace
}  // namespace driftlantern
