/*
 * Sets up WebKit for the program: per-user data and cache folders named after the identifier, and
 * optional WebDriver automation. Automation names the application for the driver and hands it the
 * main view. Each allow_automation call allocates its state once, and the destroy callback of the
 * signal connection deletes it.
 */
#include "linux/web_context.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/identity.hpp"

namespace driftlantern {

bool automation_requested() {
    const char* value = std::getenv("DRIFTLANTERN_AUTOMATION");
    // Only the exact value "1" enables automation; "0", "true" or an empty value do not.
    return value && std::strcmp(value, "1") == 0;
}

GObjectPtr<WebKitWebContext> create_web_context() {
    const std::string id(Identity::identifier);
    // With a user data folder of ~/.local/share, data goes to ~/.local/share/<identifier>; the
    // cache folder is built the same way from the user cache folder.
    GCharPtr data(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
    GCharPtr cache(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
    GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.get(), "base-cache-directory", cache.get(), nullptr));
    return GObjectPtr<WebKitWebContext>(
        webkit_web_context_new_with_website_data_manager(manager.get()));
}

namespace {

struct AutomationState {
    std::function<WebKitWebView*()> main_view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<AutomationState*>(data)->main_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(Identity::package_name).c_str());
    webkit_application_info_set_version(info, 0, 2, 5);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // Every session that starts gets the same state pointer, so the view it returns always comes
    // from the function given to allow_automation.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    auto* state = new AutomationState{std::move(main_view)};
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_automation_started), state,
        [](gpointer data, GClosure*) { delete static_cast<AutomationState*>(data); },
        GConnectFlags{});
}

}  // namespace driftlantern
