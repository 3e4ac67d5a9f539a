/*
 * Tests how a deep link is recognised in the launch arguments and how the store keeps only the
 * newest one, including under a concurrent writer.
 */
#include "app/deep_links.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/identity.hpp"

namespace driftlantern {
namespace {

TEST(DeepLinkRule, AcceptsExactlyOneDriftlanternUrl) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> expected;
    };
    // A link counts only when it is the sole argument, starts with a scheme from deep_link_schemes
    // followed by ://, and contains no space; a bare scheme name, a path that merely contains a
    // link or a longer scheme name are refused.
    const Case cases[] = {
        {{"driftlantern://auth/callback?code=abc"}, "driftlantern://auth/callback?code=abc"},
        {{"DriftLantern://x"}, "DriftLantern://x"},  // schemes compare case-insensitively
        {{}, std::nullopt},
        {{"driftlantern://a", "driftlantern://b"}, std::nullopt},
        {{"driftlantern://a", "--flag"}, std::nullopt},
        {{"https://example.com"}, std::nullopt},
        {{"driftlantern"}, std::nullopt},
        {{"/home/user/driftlantern://x"}, std::nullopt},
        {{"drift lantern://x"}, std::nullopt},
        {{"driftlantern://a b"}, std::nullopt},
        {{"driftlanternx://a"}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deep_link_from_arguments(c.arguments, deep_link_schemes), c.expected)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

TEST(DeepLinkStore, EmptyUntilFirstLinkThenHoldsOnlyTheLatest) {
    DeepLinkStore store;
    EXPECT_FALSE(store.current());
    store.replace("driftlantern://one");
    store.replace("driftlantern://two");
    EXPECT_EQ(store.current(), (std::vector<std::string>{"driftlantern://two"}));
}

TEST(DeepLinkStore, QueriesWhileReplacingSeeWholeLists) {
    DeepLinkStore store;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) store.replace("driftlantern://" + std::to_string(i));
    });
    // Each query races the writer's replacements; any list seen must hold exactly one link, never
    // a half-updated one.
    for (int i = 0; i < 2000; ++i) {
        const auto current = store.current();
        if (current) {
            ASSERT_EQ(current->size(), 1u);
        }
    }
    writer.join();
}

}  // namespace
}  // namespace driftlantern
