#include "app/page_commands.hpp"

#include "app/argument_decoding.hpp"
#include "app/dialog_requests.hpp"
#include "app/file_commands.hpp"

namespace driftlantern {

std::string platform_summary() {
#if defined(_WIN32)
    const char* os = "windows";
#elif defined(__APPLE__)
    const char* os = "macos";
#else
    const char* os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    const char* arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    const char* arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    const char* arch = "x86";
#else
    const char* arch = "unknown";
#endif
    return std::string(os) + " / " + arch;
}

namespace {

using json = nlohmann::json;

void answer(const CommandReply& reply, const Status& status) {
    if (!status.ok()) return reply.fail(status.error().message);
    reply.succeed(nullptr);
}

struct CredentialKey {
    std::string service;
    std::string account;
};

Result<CredentialKey> decode_credential_key(const Arguments& arguments) {
    auto service = arguments.text("service");
    if (!service.ok()) return service.error();
    auto account = arguments.text("account");
    if (!account.ok()) return account.error();
    return CredentialKey{service.value(), account.value()};
}

}  // namespace

const std::vector<std::string>& PageCommands::command_names() {
    static const std::vector<std::string> names{
        "read_text_file",  "write_text_file",  "write_binary_file", "platform_summary",
        "read_credential", "write_credential", "delete_credential", "dialog:open",
        "dialog:save",     "dialog:message",   "opener:open-url",
    };
    return names;
}

void PageCommands::register_all(CommandRouter& router, std::shared_ptr<PageCommands> commands) {
    for (const auto& name : command_names()) {
        router.add(name, [commands, name](const json& args, CommandReply reply) {
            commands->run(name, args, std::move(reply));
        });
    }
}

void PageCommands::run(std::string_view command, const json& args, CommandReply reply) {
    if (command == "read_text_file") return read_text(args, std::move(reply));
    if (command == "write_text_file" || command == "write_binary_file") {
        return write_file(command, args, std::move(reply));
    }
    if (command == "platform_summary") return reply.succeed(platform_summary());
    if (command == "read_credential") return read_credential(args, std::move(reply));
    if (command == "write_credential") return write_credential(args, std::move(reply));
    if (command == "delete_credential") return delete_credential(args, std::move(reply));
    if (command == "dialog:open") return open_dialog(args, std::move(reply));
    if (command == "dialog:save") return save_dialog(args, std::move(reply));
    if (command == "dialog:message") return message_dialog(args, std::move(reply));
    if (command == "opener:open-url") return open_url(args, std::move(reply));
    reply.fail("Command " + std::string(command) + " not found");
}

void PageCommands::read_text(const json& args, CommandReply reply) {
    auto path = Arguments(args, "read_text_file").text("path");
    if (!path.ok()) return reply.fail(path.error().message);
    if (auto allowed = chosen_paths_.check(path.value()); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    auto content = read_text_file(path.value());
    if (!content.ok()) return reply.fail(content.error().message);
    reply.succeed(content.value());
}

void PageCommands::write_file(std::string_view command, const json& args, CommandReply reply) {
    Arguments arguments(args, command);
    auto path = arguments.text("path");
    if (!path.ok()) return reply.fail(path.error().message);

    std::vector<std::uint8_t> bytes;
    if (command == "write_text_file") {
        auto content = arguments.text("content");
        if (!content.ok()) return reply.fail(content.error().message);
        bytes.assign(content.value().begin(), content.value().end());
    } else {
        auto decoded = arguments.bytes("bytes");
        if (!decoded.ok()) return reply.fail(decoded.error().message);
        bytes = std::move(decoded.value());
    }

    if (auto allowed = chosen_paths_.check(path.value()); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    answer(reply, write_file_atomically(path.value(), bytes));
}

void PageCommands::read_credential(const json& args, CommandReply reply) {
    auto key = decode_credential_key(Arguments(args, "read_credential"));
    if (!key.ok()) return reply.fail(key.error().message);
    if (auto allowed = check_credential_service(key->service); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    credentials_.read(key->service, key->account,
                      [reply](Result<std::optional<std::string>> secret) {
                          if (!secret.ok()) return reply.fail(secret.error().message);
                          if (!secret.value()) return reply.succeed(nullptr);
                          reply.succeed(*secret.value());
                      });
}

void PageCommands::write_credential(const json& args, CommandReply reply) {
    Arguments arguments(args, "write_credential");
    auto key = decode_credential_key(arguments);
    if (!key.ok()) return reply.fail(key.error().message);
    auto secret = arguments.text("secret");
    if (!secret.ok()) return reply.fail(secret.error().message);
    if (auto allowed = check_credential_service(key->service); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    credentials_.write(key->service, key->account, secret.value(),
                       [reply](Status status) { answer(reply, status); });
}

void PageCommands::delete_credential(const json& args, CommandReply reply) {
    auto key = decode_credential_key(Arguments(args, "delete_credential"));
    if (!key.ok()) return reply.fail(key.error().message);
    if (auto allowed = check_credential_service(key->service); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    credentials_.remove(key->service, key->account,
                        [reply](Status status) { answer(reply, status); });
}

// A path a dialog returned was chosen by the user: it stays allowed for the rest of the run.
// The callbacks may use `this`: the router's handlers own this object for the whole run.
void PageCommands::open_dialog(const json& args, CommandReply reply) {
    auto request = decode_open_request(Arguments(args, "dialog:open"));
    if (!request.ok()) return reply.fail(request.error().message);
    const bool multiple = request->multiple;
    dialogs_.open_file(request.value(), [this, multiple, reply](std::vector<std::string> paths) {
        for (const auto& path : paths) chosen_paths_.allow(path);
        if (paths.empty()) return reply.succeed(nullptr);
        if (multiple) return reply.succeed(paths);
        reply.succeed(paths.front());
    });
}

void PageCommands::save_dialog(const json& args, CommandReply reply) {
    auto request = decode_save_request(Arguments(args, "dialog:save"));
    if (!request.ok()) return reply.fail(request.error().message);
    dialogs_.save_file(request.value(), [this, reply](std::optional<std::string> path) {
        if (!path) return reply.succeed(nullptr);
        chosen_paths_.allow(*path);
        reply.succeed(*path);
    });
}

void PageCommands::message_dialog(const json& args, CommandReply reply) {
    auto request = decode_message_request(Arguments(args, "dialog:message"));
    if (!request.ok()) return reply.fail(request.error().message);
    dialogs_.message(request.value(), [reply](std::string label) { reply.succeed(label); });
}

void PageCommands::open_url(const json& args, CommandReply reply) {
    auto url = Arguments(args, "opener:open-url").text("url");
    if (!url.ok()) return reply.fail(url.error().message);
    if (auto allowed = check_openable_url(url.value()); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    opener_.open(url.value(), [reply](Status status) { answer(reply, status); });
}

}  // namespace driftlantern
