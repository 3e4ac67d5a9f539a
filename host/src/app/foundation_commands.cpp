/*
 * Registers the shell's own commands on a router and turns command-line arguments into deep-link
 * deliveries. The DeepLinkStore is shared between them: deliver_deep_link replaces the stored URL
 * and emits the new-deep-link event, and deep-link:get-current reads the same store back.
 */
#include "app/foundation_commands.hpp"

#include "app/identity.hpp"

namespace driftlantern {

void register_foundation_commands(CommandRouter& router, const DeepLinkStore& deep_links,
                                  EventEmitter emit) {
    // The lambda keeps a reference to deep_links, so the store must outlive the router's handlers;
    // with no stored URL it answers null.
    router.add("deep-link:get-current", [&deep_links](const nlohmann::json&, CommandReply reply) {
        const auto urls = deep_links.current();
        reply.succeed(urls ? nlohmann::json(*urls) : nlohmann::json(nullptr));
    });
    router.add("event:emit", [emit](const nlohmann::json& args, CommandReply reply) {
        const auto event = args.find("event");
        if (event == args.end() || !event->is_string() || event->get<std::string>().empty()) {
            reply.fail(
                "invalid args `event` for command `event:emit`: expected a non-empty string");
            return;
        }
        const auto payload = args.find("payload");
        // The event name is forwarded unchanged, and a missing payload is sent as null.
        emit(event->get<std::string>(), payload == args.end() ? nlohmann::json(nullptr) : *payload);
        reply.succeed(nullptr);
    });
    router.add("app:version", [](const nlohmann::json&, CommandReply reply) {
        reply.succeed(std::string(Identity::version));
    });
    router.add("app:identifier", [](const nlohmann::json&, CommandReply reply) {
        reply.succeed(std::string(Identity::identifier));
    });
}

bool deliver_deep_link(std::span<const std::string> arguments, DeepLinkStore& deep_links,
                       const EventEmitter& emit) {
    const auto url = deep_link_from_arguments(arguments, deep_link_schemes);
    if (!url) return false;
    deep_links.replace(*url);
    emit(new_deep_link_event, nlohmann::json::array({*url}));
    return true;
}

}  // namespace driftlantern
