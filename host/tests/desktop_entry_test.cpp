/*
 * Checks the desktop entry that registers the driftlantern scheme: the executable path is quoted
 * for the Exec line and the entry declares the scheme-handler MIME type.
 */
#include "app/desktop_entry.hpp"

#include <gtest/gtest.h>

namespace driftlantern {
namespace {

TEST(DesktopEntry, QuotesTheExecutablePathForTheLauncher) {
    // Quote, dollar and backquote each get a backslash and then every backslash is doubled, so a
    // quote ends up behind two backslashes and a backslash becomes four; % is doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/driftlantern-desktop", R"("/opt/driftlantern-desktop")"},
        {"/home/a b/app", R"("/home/a b/app")"},
        {"/x/100%/app", R"("/x/100%%/app")"},
        {R"(/x/"q"/$HOME/`c`/back\slash)", R"("/x/\\"q\\"/\\$HOME/\\`c\\`/back\\\\slash")"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(quote_exec_argument(path), expected) << path;
}

TEST(DesktopEntry, RegistersTheDriftlanternScheme) {
    const std::string entry = scheme_handler_desktop_entry("/opt/dl/driftlantern-desktop");
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/driftlantern;\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/dl/driftlantern-desktop\" %u\n"), std::string::npos);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
}

}  // namespace
}  // namespace driftlantern
