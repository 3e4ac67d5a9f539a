/*
 * Routes page commands to named handlers and delivers each reply at most once. A CommandReply
 * shares a State holding the sink; succeed and fail both go through State::complete, and the State
 * destructor fails the reply if the last copy goes away unanswered. dispatch_message parses the
 * wire text, checks cmd and args, then calls dispatch, which looks up the handler and turns a
 * thrown exception into a failure.
 */
#include "app/command_router.hpp"

#include <exception>
#include <utility>

namespace driftlantern {

struct CommandReply::State {
    std::string command;
    Sink sink;
    bool completed = false;

    void complete(CommandOutcome outcome) {
        // Any succeed or fail after the first is ignored.
        if (completed) return;
        completed = true;
        // The sink is moved out and cleared before it runs, so it is released after delivery, and
        // a re-entrant complete finds completed already set.
        auto deliver = std::move(sink);
        sink = nullptr;
        if (deliver) deliver(std::move(outcome));
    }

    ~State() {
        // Runs when the last CommandReply copy is destroyed, so a handler that never answers still
        // yields a failure naming the command.
        if (!completed) complete({false, "The host gave no answer to " + command + "."});
    }
};

CommandReply::CommandReply(std::string command, Sink sink) : state_(std::make_shared<State>()) {
    state_->command = std::move(command);
    state_->sink = std::move(sink);
}

void CommandReply::succeed(const nlohmann::json& result) const {
    // Invalid UTF-8 inside a string would make dump() throw; replace rather than lose the reply.
    state_->complete({true, result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}

void CommandReply::fail(std::string message) const {
    state_->complete({false, std::move(message)});
}

bool CommandReply::completed() const {
    return state_->completed;
}

const std::string& CommandReply::command() const {
    return state_->command;
}

void CommandRouter::add(std::string name, CommandHandler handler) {
    handlers_[std::move(name)] = std::move(handler);
}

bool CommandRouter::has(std::string_view name) const {
    return handlers_.contains(name);
}

void CommandRouter::dispatch(std::string_view name, const nlohmann::json& args,
                             CommandReply reply) const {
    const auto found = handlers_.find(name);
    if (found == handlers_.end()) {
        reply.fail("Command " + std::string(name) + " not found");
        return;
    }
    try {
        // The handler gets its own copy of reply; keeping that copy for a later answer keeps the
        // shared state alive.
        found->second(args, reply);
    } catch (const std::exception& e) {
        // If the handler answered before throwing, complete ignores this fail.
        reply.fail(e.what());
    }
}

void CommandRouter::dispatch_message(std::string_view message_json, CommandReply::Sink sink) const {
    // Parsing without exceptions yields a discarded value on bad JSON, which the next check
    // catches.
    auto message = nlohmann::json::parse(message_json, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("cmd") ||
        !message["cmd"].is_string()) {
        CommandReply("(unknown)", std::move(sink))
            .fail("The host received a malformed command message.");
        return;
    }
    const std::string name = message["cmd"].get<std::string>();
    nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();
    // A missing args key and an explicit null both become an empty object; any other non-object
    // fails below.
    if (args.is_null()) args = nlohmann::json::object();
    if (!args.is_object()) {
        CommandReply(name, std::move(sink))
            .fail("The arguments of " + name + " must be an object.");
        return;
    }
    dispatch(name, args, CommandReply(name, std::move(sink)));
}

}  // namespace driftlantern
