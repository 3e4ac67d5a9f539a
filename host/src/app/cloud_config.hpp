// Cloud endpoints handed to the page. Only in automation mode (end-to-end tests) may the
// environment point the program at a loopback backend; otherwise the page keeps its build
// settings and this command answers with no overrides.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_router.hpp"

namespace driftlantern {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> process_environment(std::string_view name);

// {"apiBaseUrl", "authUrl", "publishableKey"} from DRIFTLANTERN_SKYFOLD_API_URL,
// DRIFTLANTERN_SKYFOLD_AUTH_URL and DRIFTLANTERN_SKYFOLD_AUTH_KEY when
// DRIFTLANTERN_AUTOMATION=1 (only the variables that are set and not empty); else {}.
nlohmann::json cloud_config_overrides(const EnvironmentLookup& environment);

// Registers app:cloud-config, answering with the overrides read once now.
void register_cloud_config_command(CommandRouter& router,
                                   const EnvironmentLookup& environment = process_environment);

}  // namespace driftlantern
