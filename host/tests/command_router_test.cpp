/*
 * Exercises the command router end to end with JSON message strings. It covers dispatch by the cmd
 * name, replies serialized as JSON text, and failures and exceptions turned into plain messages.
 * It also covers replies that arrive late but only once, and replies that are dropped. The last
 * test wires the foundation commands to a deep-link store and an event sink to check identity
 * answers, the current link list and re-emitted events.
 */
#include "app/command_router.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "app/deep_links.hpp"
#include "app/foundation_commands.hpp"

namespace driftlantern {
namespace {

struct Captured {
    std::optional<CommandOutcome> outcome;
    int calls = 0;
    // Each outcome overwrites the previous one while calls counts deliveries, so a test can detect
    // a second reply.
    CommandReply::Sink sink() {
        return [this](CommandOutcome o) {
            ++calls;
            outcome = std::move(o);
        };
    }
};

TEST(CommandRouter, DispatchesByNameAndRepliesWithJsonText) {
    CommandRouter router;
    router.add("echo", [](const nlohmann::json& args, CommandReply reply) {
        reply.succeed(nlohmann::json{{"got", args.at("value")}});
    });
    Captured captured;
    // The non-ASCII string inside the array checks that arguments survive parsing and
    // re-serialization unchanged.
    router.dispatch_message(R"({"cmd":"echo","args":{"value":[1,"ü"]}})", captured.sink());
    ASSERT_TRUE(captured.outcome);
    EXPECT_TRUE(captured.outcome->ok);
    EXPECT_EQ(nlohmann::json::parse(captured.outcome->text), (nlohmann::json{{"got", {1, "ü"}}}));
}

TEST(CommandRouter, FailuresReachThePageAsMessages) {
    CommandRouter router;
    router.add("throws", [](const nlohmann::json&, CommandReply) {
        throw std::runtime_error("disk on fire");
    });
    router.add("fails", [](const nlohmann::json&, CommandReply reply) { reply.fail("nope"); });
    // A message without an args member still reaches its handler, as the fails case shows, but
    // non-JSON text, a missing cmd or non-object args fail with the listed messages; a thrown
    // exception's text becomes the message.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"cmd":"missing","args":{}})", "Command missing not found"},
        {R"({"cmd":"throws","args":{}})", "disk on fire"},
        {R"({"cmd":"fails"})", "nope"},
        {R"(not json)", "The host received a malformed command message."},
        {R"({"args":{}})", "The host received a malformed command message."},
        {R"({"cmd":"fails","args":[1]})", "The arguments of fails must be an object."},
    };
    for (const auto& [message, expected] : cases) {
        Captured captured;
        router.dispatch_message(message, captured.sink());
        ASSERT_TRUE(captured.outcome) << message;
        EXPECT_FALSE(captured.outcome->ok) << message;
        EXPECT_EQ(captured.outcome->text, expected) << message;
    }
}

TEST(CommandRouter, ReplyMayCompleteLaterButOnlyOnce) {
    CommandRouter router;
    std::optional<CommandReply> pending;
    // The handler copies the reply out of its scope, so dispatch returns with nothing delivered
    // yet.
    router.add("later", [&](const nlohmann::json&, CommandReply reply) { pending = reply; });
    Captured captured;
    router.dispatch_message(R"({"cmd":"later","args":{}})", captured.sink());
    EXPECT_FALSE(captured.outcome);
    pending->succeed("done");
    // This second completion is ignored: calls stays 1 and the text stays the JSON-encoded "done"
    // with its quotes.
    pending->fail("too late");
    EXPECT_EQ(captured.calls, 1);
    EXPECT_EQ(captured.outcome->text, "\"done\"");
}

TEST(CommandRouter, DroppedReplyFailsInsteadOfLeavingThePageWaiting) {
    CommandRouter router;
    // The reply is destroyed without being completed, and the router answers with a failure that
    // names the command.
    router.add("forgets", [](const nlohmann::json&, CommandReply) {});
    Captured captured;
    router.dispatch_message(R"({"cmd":"forgets","args":{}})", captured.sink());
    ASSERT_TRUE(captured.outcome);
    EXPECT_FALSE(captured.outcome->ok);
    EXPECT_EQ(captured.outcome->text, "The host gave no answer to forgets.");
}

TEST(FoundationCommands, AnswerIdentityDeepLinksAndReemitEvents) {
    CommandRouter router;
    DeepLinkStore links;
    std::vector<std::pair<std::string, nlohmann::json>> emitted;
    register_foundation_commands(router, links, [&](std::string_view e, const nlohmann::json& p) {
        emitted.emplace_back(std::string(e), p);
    });
    const auto call = [&](const std::string& message) {
        Captured captured;
        router.dispatch_message(message, captured.sink());
        return *captured.outcome;
    };
    EXPECT_EQ(call(R"({"cmd":"app:version"})").text, "\"0.2.5\"");
    EXPECT_EQ(call(R"({"cmd":"app:identifier"})").text, "\"com.tallowen.driftlantern\"");
    EXPECT_EQ(call(R"({"cmd":"deep-link:get-current"})").text, "null");

    const std::vector<std::string> args{"driftlantern://auth/callback?code=1"};
    EXPECT_TRUE(deliver_deep_link(args, links, [&](std::string_view e, const nlohmann::json& p) {
        emitted.emplace_back(std::string(e), p);
    }));
    EXPECT_EQ(call(R"({"cmd":"deep-link:get-current"})").text,
              R"(["driftlantern://auth/callback?code=1"])");

    EXPECT_TRUE(call(R"({"cmd":"event:emit","args":{"event":"x","payload":{"a":1}}})").ok);
    // An event:emit without an event name fails and emits nothing, so only the x event is added
    // after the deep-link event.
    EXPECT_FALSE(call(R"({"cmd":"event:emit","args":{"payload":1}})").ok);
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].first, "deep-link://new-url");
    EXPECT_EQ(emitted[0].second, nlohmann::json::array({"driftlantern://auth/callback?code=1"}));
    EXPECT_EQ(emitted[1].first, "x");
    EXPECT_EQ(emitted[1].second, (nlohmann::json{{"a", 1}}));
}

}  // namespace
}  // namespace driftlantern
