#pragma once
// The commands the page sends to the host besides the shell's own (events, deep links,
// identity): files, credentials, dialogs and the URL opener. Arguments are decoded in full
// before anything is touched; files are served only when the user chose them in a dialog
// during this run, and credentials only for the program's own services.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/access_scopes.hpp"
#include "app/command_router.hpp"
#include "app/shell_services.hpp"

namespace driftlantern {

// "linux / x86_64" on this build.
std::string platform_summary();

class PageCommands {
  public:
    PageCommands(CredentialStore& credentials, ShellDialogs& dialogs, UrlOpener& opener)
        : credentials_(credentials), dialogs_(dialogs), opener_(opener) {}
    PageCommands(const PageCommands&) = delete;
    PageCommands& operator=(const PageCommands&) = delete;

    // Adds every command to the router; the router's handlers share ownership of `commands`.
    static void register_all(CommandRouter& router, std::shared_ptr<PageCommands> commands);

    // Runs one command; `reply` is completed exactly once, possibly later (after a dialog or
    // a keyring call). An unknown name fails.
    void run(std::string_view command, const nlohmann::json& args, CommandReply reply);

    // One per command; public so the command table can name them.
    void read_text(const nlohmann::json& args, CommandReply reply);
    void write_text(const nlohmann::json& args, CommandReply reply);
    void write_binary(const nlohmann::json& args, CommandReply reply);
    void summary(const nlohmann::json& args, CommandReply reply);
    void read_credential(const nlohmann::json& args, CommandReply reply);
    void write_credential(const nlohmann::json& args, CommandReply reply);
    void delete_credential(const nlohmann::json& args, CommandReply reply);
    void open_dialog(const nlohmann::json& args, CommandReply reply);
    void save_dialog(const nlohmann::json& args, CommandReply reply);
    void message_dialog(const nlohmann::json& args, CommandReply reply);
    void open_url(const nlohmann::json& args, CommandReply reply);

  private:
    void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     const CommandReply& reply);

    CredentialStore& credentials_;
    ShellDialogs& dialogs_;
    UrlOpener& opener_;
    PathScope chosen_paths_;
};

}  // namespace driftlantern
