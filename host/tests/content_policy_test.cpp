/*
 * Checks that only index.html, with or without a leading slash, gets the content security policy,
 * other paths get an empty string, and the policy lets the page connect to ipc, http and https.
 */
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
