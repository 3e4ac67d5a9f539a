/*
 * Runs the Linux shell on a GtkApplication. run registers the host commands, checks for a display,
 * then registers on the session bus. The first instance handles its own command line, while a
 * later start is forwarded to it as a remote command line whose deep link is delivered as an
 * event. The first local command line builds the web context, scheme handler and window, then
 * installs the menu. A failure there goes through fatal, which records exit status 101 and quits
 * the loop.
 */
#include "linux/application.hpp"

#include <cstdio>

#include "app/cloud_config.hpp"
#include "app/foundation_commands.hpp"
#include "app/identity.hpp"
#include "app/menu_model.hpp"
#include "linux/scheme_registration.hpp"
#include "linux/web_context.hpp"

namespace driftlantern {
namespace {

// Returned both when no display is available and after fatal, so either failure gives the same
// exit status.
constexpr int fatal_exit_status = 101;

// Index 0 is the program name and is skipped; the GStrvPtr frees the argument array when the
// function returns.
std::vector<std::string> arguments_after_program(GApplicationCommandLine* command_line) {
    int argc = 0;
    GStrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv.get()[i]);
    return arguments;
}

// Whether another process holds the application's name on the session bus.
bool running_instance_exists() {
    // No bus, no reply within the 2000 ms timeout, or any call error all count as no running
    // instance, so the caller then reports the missing display.
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", std::string(Identity::identifier).c_str()),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

}  // namespace

// The bridge looks up the view lazily through main_view because no window exists yet; until one
// does, emits are dropped.
Application::Application() : bridge_(router_, [this] { return main_view(); }) {
    register_foundation_commands(
        router_, deep_links_,
        [this](std::string_view event, const nlohmann::json& payload) { emit(event, payload); });
    register_cloud_config_command(router_);
}

Application::~Application() = default;

void Application::emit(std::string_view event, const nlohmann::json& payload) {
    bridge_.emit(event, payload);
}

WebKitWebView* Application::main_view() const {
    return window_ ? window_->view() : nullptr;
}

GObjectPtr<GtkApplication> Application::create_application(GApplicationFlags flags) {
    GObjectPtr<GtkApplication> application(
        gtk_application_new(std::string(Identity::identifier).c_str(), flags));
    // The startup handler does nothing; window creation waits for command-line, which GApplication
    // raises because of G_APPLICATION_HANDLES_COMMAND_LINE.
    g_signal_connect(application.get(), "startup", G_CALLBACK(&Application::on_startup), this);
    g_signal_connect(application.get(), "command-line", G_CALLBACK(&Application::on_command_line),
                     this);
    return application;
}

int Application::run(const Configuration& configuration, int argc, char** argv) {
    // The configuration is kept by pointer and read later by open_main_window, so it must outlive
    // run.
    configuration_ = &configuration;
    ShellContext shell{
        configuration, [this]() -> GtkWindow* { return window_ ? window_->window() : nullptr; },
        [this](std::string_view event, const nlohmann::json& payload) { emit(event, payload); }};
    // Host commands are registered before the application exists; the shell context reaches the
    // window through a lambda that yields null until open_main_window creates it.
    integration_ = register_host_commands(router_, shell);

    // Registering a first instance starts GTK, which ends the process without a display; so
    // without one, only a start that can hand over to a running instance goes on.
    display_ready_ = gtk_init_check(nullptr, nullptr);
    if (!display_ready_ && !running_instance_exists()) {
        const char* display = gdk_get_display_arg_name();
        std::fprintf(stderr,
                     "error while running %s: cannot open display %s (a graphical session is "
                     "needed)\n",
                     std::string(Identity::display_name).c_str(),
                     display && *display ? display : "(none)");
        return fatal_exit_status;
    }

    application_ = create_application(G_APPLICATION_HANDLES_COMMAND_LINE);
    GErrorOut register_error;
    if (!g_application_register(G_APPLICATION(application_.get()), nullptr, register_error.out())) {
        // An instance that exists but cannot be reached must not keep this one from starting.
        application_ = create_application(
            GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE));
        // With NON_UNIQUE no bus name is contended for, so this process runs as its own primary
        // instance.
        g_application_register(G_APPLICATION(application_.get()), nullptr, nullptr);
    }
    // This call blocks until the application quits; a start forwarded to a running instance
    // returns once the remote side has handled its command line.
    const int status = g_application_run(G_APPLICATION(application_.get()), argc, argv);
    // The window is destroyed here, while the application object and context_ it was built from
    // still exist.
    window_.reset();
    // A fatal error overrides whatever status g_application_run returned.
    if (fatal_status_) return *fatal_status_;
    return status;
}

void Application::on_startup(GApplication*, gpointer) {}

int Application::on_command_line(GApplication*, GApplicationCommandLine* command_line,
                                 gpointer self_pointer) {
    auto* self = static_cast<Application*>(self_pointer);
    const auto arguments = arguments_after_program(command_line);
    if (g_application_command_line_get_is_remote(command_line)) {
        // A second start: only its deep link matters; the window is left exactly as it is.
        deliver_deep_link(
            arguments, self->deep_links_,
            [self](std::string_view e, const nlohmann::json& p) { self->emit(e, p); });
        return 0;
    }
    // Only the first local command line builds the window; a later one changes nothing.
    if (self->window_) return 0;
    self->open_main_window(arguments);
    return 0;
}

void Application::fatal(const std::string& message) {
    std::fprintf(stderr, "error while running %s: %s\n",
                 std::string(Identity::display_name).c_str(), message.c_str());
    // g_application_quit makes run's g_application_run return, and this stored status then
    // replaces the loop's.
    fatal_status_ = fatal_exit_status;
    g_application_quit(G_APPLICATION(application_.get()));
}

void Application::open_main_window(const std::vector<std::string>& arguments) {
    // Cold start: the page is not listening yet and reads the link through the query.
    deliver_deep_link(arguments, deep_links_,
                      [this](std::string_view e, const nlohmann::json& p) { emit(e, p); });

    // The scheme handler is installed on the context before the window loads its entry page, so
    // the first request on the app scheme already has a handler.
    context_ = create_web_context();
    scheme_handler_ = std::make_unique<SchemeHandler>(configuration_->interface_files,
                                                      integration_.response_headers);
    scheme_handler_->install(context_.get());
    const bool automation = automation_requested();
    // Automation is enabled on the context only when requested; the view is again looked up
    // lazily, since the window doesn't exist yet.
    if (automation) allow_automation(context_.get(), [this] { return main_view(); });

    WebViewOptions options;
    options.context = context_.get();
    options.controlled_by_automation = automation;
    options.start_scripts = integration_.start_scripts;
    options.cors_allowlist = integration_.cors_allowlist;
    options.attach_bridge = [this](WebKitUserContentManager* manager) { bridge_.install(manager); };
    // The bridge's install is passed as a callback so the window can attach it to its own content
    // manager.
    window_ = std::make_unique<MainWindow>(application_.get(), *configuration_, options);
    window_->load_entry();

    // Setup runs after the entry page starts loading but before show, so a menu failure quits
    // before the window ever appears.
    if (auto setup = set_up(*window_); !setup) {
        fatal("failed to setup app: " + setup.error().message);
        return;
    }
    window_->show();
}

Status Application::set_up(MainWindow& window) {
    // A failed scheme registration is only logged; it doesn't stop the rest of setup.
    if (auto registered = register_url_schemes(); !registered) {
        std::fprintf(stderr, "Could not register the driftlantern:// URL scheme: %s\n",
                     registered.error().message.c_str());
    }
    MenuHandlers handlers;
    // Only the settings item is acted on; other custom ids are ignored.
    handlers.on_custom_item = [this](const std::string& id) {
        if (id == settings_menu_id) emit(open_settings_event, nullptr);
    };
    handlers.on_standard_item = [this](StandardAction action) {
        if (window_) window_->run_standard_action(action);
    };
    // The handlers are moved into a member before install_menu because the menu items keep a
    // reference to them, and a local would be gone once set_up returns.
    menu_handlers_ = std::move(handlers);
    return window.install_menu(application_menu(), menu_handlers_);
}

}  // namespace driftlantern
