// Wires the page commands to the Linux services: libsecret for credentials, GTK dialogs and
// the GIO URL opener, or, in automation mode only, the scripted dialogs and the URL record
// that the end-to-end tests drive. Also hands the shell the content policy, the link
// interception script and the CORS allowlist.
#include "linux/host_commands.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/content_policy.hpp"
#include "app/page_commands.hpp"
#include "app/scripted_shell.hpp"
#include "linux/gtk_dialogs.hpp"
#include "linux/secret_store.hpp"
#include "linux/system_url_opener.hpp"
#include "linux/web_context.hpp"

namespace driftlantern {
namespace {

// A test seam's file, honoured only in automation mode.
const char* automation_setting(const char* name) {
    if (!automation_requested()) return nullptr;
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The services live as long as the router's handlers, which share them.
struct LinuxServices {
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<ShellDialogs> dialogs;
    std::unique_ptr<UrlOpener> opener;
    std::unique_ptr<PageCommands> commands;  // refers to the three above
};

std::shared_ptr<LinuxServices> choose_services(const ShellContext& shell) {
    auto services = std::make_shared<LinuxServices>();
    services->credentials = std::make_unique<SecretServiceStore>();
    if (const char* script = automation_setting("DRIFTLANTERN_DIALOG_SCRIPT")) {
        services->dialogs = std::make_unique<ScriptedDialogs>(script, std::cerr);
    } else {
        services->dialogs = std::make_unique<GtkDialogs>(shell.main_window);
    }
    if (const char* record = automation_setting("DRIFTLANTERN_OPENED_URLS")) {
        services->opener = std::make_unique<RecordingUrlOpener>(record);
    } else {
        services->opener = std::make_unique<SystemUrlOpener>();
    }
    return services;
}

std::vector<std::string> start_scripts(const ShellContext& shell) {
    auto script = shell.configuration.host_scripts.read("link_interception.js");
    if (!script) {
        std::cerr << "The link interception script is missing: " << script.error().message << '\n';
        return {};
    }
    return {*script.value()};
}

}  // namespace

HostIntegration register_host_commands(CommandRouter& router, const ShellContext& shell) {
    auto services = choose_services(shell);
    services->commands = std::make_unique<PageCommands>(*services->credentials, *services->dialogs,
                                                        *services->opener);
    // The handlers share the services' owner, so the commands and what they use live together.
    PageCommands::register_all(router,
                               std::shared_ptr<PageCommands>(services, services->commands.get()));

    HostIntegration integration;
    integration.response_headers = [](std::string_view path) {
        HttpHeaders headers;
        if (auto policy = content_policy_for(path); !policy.empty()) {
            headers.push_back({"Content-Security-Policy", std::move(policy)});
        }
        return headers;
    };
    integration.start_scripts = start_scripts(shell);
    integration.cors_allowlist = cors_allowlist();
    return integration;
}

}  // namespace driftlantern
