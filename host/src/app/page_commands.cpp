/*
 * Turns page commands into calls on files, credentials, dialogs and the URL opener. One static
 * table maps each command name to a member handler; register_all uses it to fill the router and
 * run uses it for direct dispatch. Handlers decode their arguments before any access check and
 * before touching a file, the keyring, a dialog or the opener, and each failure becomes reply.fail
 * with the error's message. The open and save dialog callbacks record chosen paths in
 * chosen_paths_, which the read and write commands check later.
 */
#include "app/page_commands.hpp"

#include "app/argument_decoding.hpp"
#include "app/dialog_requests.hpp"
#include "app/file_commands.hpp"

namespace driftlantern {

// Chosen at compile time from preprocessor macros: an x86_64 Linux build gives "linux / x86_64",
// and an architecture not listed gives "<os> / unknown".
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
    // Success answers null, so the write, delete and open-url commands return no value.
    if (!status.ok()) return reply.fail(status.error().message);
    reply.succeed(nullptr);
}

struct CredentialKey {
    std::string service;
    std::string account;
};

// Service is decoded before account, so when both are missing the error names service.
Result<CredentialKey> decode_credential_key(const Arguments& arguments) {
    auto service = arguments.text("service");
    if (!service.ok()) return service.error();
    auto account = arguments.text("account");
    if (!account.ok()) return account.error();
    return CredentialKey{service.value(), account.value()};
}

using Handler = void (PageCommands::*)(const json&, CommandReply);

struct NamedHandler {
    const char* name;
    Handler handler;
};

// One table serves both the registration and the dispatch, so the two cannot drift apart.
const std::vector<NamedHandler>& handlers() {
    static const std::vector<NamedHandler> table{
        {"read_text_file", &PageCommands::read_text},
        {"write_text_file", &PageCommands::write_text},
        {"write_binary_file", &PageCommands::write_binary},
        {"platform_summary", &PageCommands::summary},
        {"read_credential", &PageCommands::read_credential},
        {"write_credential", &PageCommands::write_credential},
        {"delete_credential", &PageCommands::delete_credential},
        {"dialog:open", &PageCommands::open_dialog},
        {"dialog:save", &PageCommands::save_dialog},
        {"dialog:message", &PageCommands::message_dialog},
        {"opener:open-url", &PageCommands::open_url},
    };
    return table;
}

}  // namespace

// Each lambda copies the shared_ptr, so the object lives as long as any registered handler does.
void PageCommands::register_all(CommandRouter& router, std::shared_ptr<PageCommands> commands) {
    for (const auto& entry : handlers()) {
        router.add(entry.name,
                   [commands, handler = entry.handler](const json& args, CommandReply reply) {
                       ((*commands).*handler)(args, std::move(reply));
                   });
    }
}

void PageCommands::run(std::string_view command, const json& args, CommandReply reply) {
    for (const auto& entry : handlers()) {
        // Names compare exactly and the first match wins; an unknown name fails with "Command
        // <name> not found".
        if (command == entry.name) return (this->*entry.handler)(args, std::move(reply));
    }
    reply.fail("Command " + std::string(command) + " not found");
}

void PageCommands::summary(const json&, CommandReply reply) {
    reply.succeed(platform_summary());
}

void PageCommands::read_text(const json& args, CommandReply reply) {
    auto path = Arguments(args, "read_text_file").text("path");
    if (!path.ok()) return reply.fail(path.error().message);
    // The scope check comes before any file access, so a refused path fails without the file being
    // opened.
    if (auto allowed = chosen_paths_.check(path.value()); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    auto content = read_text_file(path.value());
    if (!content.ok()) return reply.fail(content.error().message);
    reply.succeed(content.value());
}

void PageCommands::write_text(const json& args, CommandReply reply) {
    Arguments arguments(args, "write_text_file");
    auto path = arguments.text("path");
    if (!path.ok()) return reply.fail(path.error().message);
    auto content = arguments.text("content");
    if (!content.ok()) return reply.fail(content.error().message);
    // The string's bytes are copied unchanged into a byte vector so both write commands end in the
    // same write_bytes path.
    write_bytes(path.value(), std::vector<std::uint8_t>(content->begin(), content->end()), reply);
}

void PageCommands::write_binary(const json& args, CommandReply reply) {
    Arguments arguments(args, "write_binary_file");
    auto path = arguments.text("path");
    if (!path.ok()) return reply.fail(path.error().message);
    auto bytes = arguments.bytes("bytes");
    if (!bytes.ok()) return reply.fail(bytes.error().message);
    write_bytes(path.value(), bytes.value(), reply);
}

// Both write commands share this once every argument has been decoded.
void PageCommands::write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                               const CommandReply& reply) {
    // A refused path fails before any temporary file is created beside the target.
    if (auto allowed = chosen_paths_.check(path); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    answer(reply, write_file_atomically(path, bytes));
}

void PageCommands::read_credential(const json& args, CommandReply reply) {
    auto key = decode_credential_key(Arguments(args, "read_credential"));
    if (!key.ok()) return reply.fail(key.error().message);
    if (auto allowed = check_credential_service(key->service); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    credentials_.read(key->service, key->account,
                      [reply](Result<std::optional<std::string>> secret) {
                          // Three outcomes: a keyring error fails, no stored secret succeeds with
                          // null, and a found secret succeeds with its text.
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
    // The secret is decoded before the service check, so a missing secret is reported even for a
    // refused service.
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
    // The callback holds its own copy of reply, since this handler returns before the keyring
    // finishes.
    credentials_.remove(key->service, key->account,
                        [reply](Status status) { answer(reply, status); });
}

// A path a dialog returned was chosen by the user: it stays allowed for the rest of the run.
// The callbacks may use `this`: the router's handlers own this object for the whole run.
void PageCommands::open_dialog(const json& args, CommandReply reply) {
    auto request = decode_open_request(Arguments(args, "dialog:open"));
    if (!request.ok()) return reply.fail(request.error().message);
    // multiple is captured by value so the callback does not depend on request, a local of this
    // handler.
    const bool multiple = request->multiple;
    dialogs_.open_file(request.value(), [this, multiple, reply](std::vector<std::string> paths) {
        // Every returned path is allowed before replying, including each one of a multiple
        // selection; an empty list succeeds with null, and without multiple only the first path is
        // returned.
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
        // A cancelled save dialog allows nothing and answers null.
        if (!path) return reply.succeed(nullptr);
        chosen_paths_.allow(*path);
        reply.succeed(*path);
    });
}

void PageCommands::message_dialog(const json& args, CommandReply reply) {
    auto request = decode_message_request(Arguments(args, "dialog:message"));
    if (!request.ok()) return reply.fail(request.error().message);
    // The answer is the label string the dialog hands back, passed on unchanged.
    dialogs_.message(request.value(), [reply](std::string label) { reply.succeed(label); });
}

void PageCommands::open_url(const json& args, CommandReply reply) {
    auto url = Arguments(args, "opener:open-url").text("url");
    if (!url.ok()) return reply.fail(url.error().message);
    // check_openable_url runs before the opener sees the URL; a refusal fails with that check's
    // message.
    if (auto allowed = check_openable_url(url.value()); !allowed.ok()) {
        return reply.fail(allowed.error().message);
    }
    opener_.open(url.value(), [reply](Status status) { answer(reply, status); });
}

}  // namespace driftlantern
