// Commands the shell answers itself: deep-link query, page-to-page events, identity.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/command_router.hpp"
#include "app/deep_links.hpp"

namespace driftlantern {

using EventEmitter = std::function<void(std::string_view event, const nlohmann::json& payload)>;

// Event name of a new deep link; its payload is a list of one URL.
inline constexpr std::string_view new_deep_link_event = "deep-link://new-url";
inline constexpr std::string_view open_settings_event = "open-settings";

// Registers deep-link:get-current, event:emit, app:version and app:identifier.
void register_foundation_commands(CommandRouter& router, const DeepLinkStore& deep_links,
                                  EventEmitter emit);

// Applies the deep-link rule to `arguments` (after the program path); on a match stores the
// URL and emits the new-deep-link event. Returns whether it matched.
bool deliver_deep_link(std::span<const std::string> arguments, DeepLinkStore& deep_links,
                       const EventEmitter& emit);

}  // namespace driftlantern
