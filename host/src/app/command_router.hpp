// Commands from the page, registered by name. A handler gets the parsed arguments and a
// CommandReply it completes now or later (after a dialog, say): success carries the JSON
// result, failure a message that the page receives as an Error.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace driftlantern {

// What finally answers the page: the JSON text of the result, or an error message.
struct CommandOutcome {
    bool ok = false;
    std::string text;  // JSON text when ok, else the error message
};

// Completes at most once; copies share the completion. A reply dropped without an answer
// fails with a message naming the command, so the page never waits forever.
class CommandReply {
  public:
    using Sink = std::function<void(CommandOutcome)>;
    CommandReply(std::string command, Sink sink);

    void succeed(const nlohmann::json& result) const;
    void fail(std::string message) const;
    bool completed() const;
    const std::string& command() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

using CommandHandler = std::function<void(const nlohmann::json& args, CommandReply reply)>;

class CommandRouter {
  public:
    // Registers (or replaces) the handler for a command name.
    void add(std::string name, CommandHandler handler);
    bool has(std::string_view name) const;

    // Runs the handler for `name`; an unknown name fails the reply. A handler that throws
    // fails the reply with the exception's message.
    void dispatch(std::string_view name, const nlohmann::json& args, CommandReply reply) const;

    // Parses a wire message {"cmd": name, "args": {...}} and dispatches it. `sink` gets the
    // outcome (a malformed message fails without reaching any handler).
    void dispatch_message(std::string_view message_json, CommandReply::Sink sink) const;

  private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace driftlantern
