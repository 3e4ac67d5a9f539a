/*
 * Builds the cloud endpoint overrides through an injectable environment lookup, so tests can pass
 * a fake while the default reads the process environment. The command registered here answers
 * every call with the overrides computed once, at registration.
 */
#include "app/cloud_config.hpp"

#include <array>
#include <cstdlib>
#include <utility>

namespace driftlantern {

std::optional<std::string> process_environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

nlohmann::json cloud_config_overrides(const EnvironmentLookup& environment) {
    auto overrides = nlohmann::json::object();
    // Only the exact value "1" enables overrides; "true", "0" or an unset variable give an empty
    // object.
    if (environment("DRIFTLANTERN_AUTOMATION") != std::optional<std::string>("1")) {
        return overrides;
    }
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> variables{{
        {"apiBaseUrl", "DRIFTLANTERN_SKYFOLD_API_URL"},
        {"authUrl", "DRIFTLANTERN_SKYFOLD_AUTH_URL"},
        {"publishableKey", "DRIFTLANTERN_SKYFOLD_AUTH_KEY"},
    }};
    for (const auto& [field, variable] : variables) {
        const auto value = environment(variable);
        // Empty values are skipped, so a variable set to "" leaves that field out of the object.
        if (value && !value->empty()) overrides[std::string(field)] = *value;
    }
    return overrides;
}

void register_cloud_config_command(CommandRouter& router, const EnvironmentLookup& environment) {
    // The capture is evaluated now, so later changes to the environment never reach the page.
    router.add("app:cloud-config",
               [overrides = cloud_config_overrides(environment)](
                   const nlohmann::json&, CommandReply reply) { reply.succeed(overrides); });
}

}  // namespace driftlantern
