#include "app/content_policy.hpp"

#include <gtest/gtest.h>

using namespace driftlantern;

TEST(ContentPolicy, OnlyTheEntryDocumentCarriesThePolicy) {
    EXPECT_EQ(content_policy_for("index.html"), kContentSecurityPolicy);
    EXPECT_EQ(content_policy_for("/index.html"), kContentSecurityPolicy);
    EXPECT_EQ(content_policy_for("assets/main.js"), "");
    EXPECT_NE(std::string(kContentSecurityPolicy).find("connect-src 'self' ipc: http: https:"),
              std::string::npos);
}

TEST(ContentPolicy, NavigationStaysOnOwnOrigin) {
    const char* origin = "driftlantern-app://localhost";
    for (const char* allowed : {"driftlantern-app://localhost", "driftlantern-app://localhost/",
                                "driftlantern-app://localhost/index.html?x#y"}) {
        EXPECT_TRUE(is_navigation_allowed(allowed, origin)) << allowed;
    }
    for (const char* refused :
         {"https://example.com/", "driftlantern-app://localhost.evil/", "file:///etc/passwd",
          "about:blank", "driftlantern-app://other/index.html", ""}) {
        EXPECT_FALSE(is_navigation_allowed(refused, origin)) << refused;
    }
}

TEST(ContentPolicy, ShellOperationsOutsideThePermissionSetAreRefused) {
    for (const char* allowed :
         {"event:emit", "app:version", "app:identifier", "dialog:open", "dialog:save",
          "dialog:message", "opener:open-url", "deep-link:get-current"}) {
        EXPECT_TRUE(is_shell_operation_allowed(allowed)) << allowed;
    }
    for (const char* refused : {"window:set-title", "window:close", "fs:read", "shell:execute"}) {
        EXPECT_FALSE(is_shell_operation_allowed(refused)) << refused;
    }
    EXPECT_EQ(shell_operation_refused("window:set-title").message,
              "The operation window:set-title is not allowed by the window's permissions.");
}
