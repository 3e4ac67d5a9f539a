/*
 * Checks that endpoint and key overrides come from the environment only when automation is enabled
 * with "1", and that the app:cloud-config command answers with the same JSON object.
 */
#include "app/cloud_config.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace driftlantern {
namespace {

EnvironmentLookup environment_of(std::map<std::string, std::string, std::less<>> variables) {
    // The map uses std::less<>, so find accepts the string_view name directly; names absent from
    // the map read as unset.
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

TEST(CloudConfig, OverridesOnlyInAutomationMode) {
    const std::map<std::string, std::string, std::less<>> endpoints{
        {"DRIFTLANTERN_SKYFOLD_API_URL", "http://127.0.0.1:9/v1"},
        {"DRIFTLANTERN_SKYFOLD_AUTH_URL", "http://127.0.0.1:9"},
        {"DRIFTLANTERN_SKYFOLD_AUTH_KEY", ""},
    };
    EXPECT_EQ(cloud_config_overrides(environment_of(endpoints)), nlohmann::json::object());

    auto automation = endpoints;
    automation["DRIFTLANTERN_AUTOMATION"] = "0";
    EXPECT_EQ(cloud_config_overrides(environment_of(automation)), nlohmann::json::object());

    // With automation on, the API and auth URLs become apiBaseUrl and authUrl, while the empty key
    // adds no publishableKey entry.
    automation["DRIFTLANTERN_AUTOMATION"] = "1";
    // An empty variable leaves the build setting in place.
    EXPECT_EQ(cloud_config_overrides(environment_of(automation)),
              (nlohmann::json{{"apiBaseUrl", "http://127.0.0.1:9/v1"},
                              {"authUrl", "http://127.0.0.1:9"}}));
}

TEST(CloudConfig, CommandAnswersWithTheOverrides) {
    CommandRouter router;
    register_cloud_config_command(
        router, environment_of(
                    {{"DRIFTLANTERN_AUTOMATION", "1"}, {"DRIFTLANTERN_SKYFOLD_AUTH_KEY", "key"}}));
    std::optional<CommandOutcome> outcome;
    router.dispatch_message(R"({"cmd":"app:cloud-config","args":{}})",
                            [&](CommandOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok);
    // The reply text is JSON holding only publishableKey, because the URL variables are unset
    // here.
    EXPECT_EQ(nlohmann::json::parse(outcome->text), (nlohmann::json{{"publishableKey", "key"}}));
}

}  // namespace
}  // namespace driftlantern
