/*
 * Connects the page and the command router in both directions. install registers the
 * "driftlantern" message handler with reply. Each incoming message must come from the app origin
 * and be a string before it is handed to the router. The router's sink may answer later, because
 * the reply and the JS context are held by shared pointers. emit goes the other way: it serialises
 * the payload to JSON text and calls the page's global emit function if one is defined.
 */
#include "linux/bridge.hpp"

#include <string>

#include "app/identity.hpp"
#include "linux/gobject_ptr.hpp"

namespace driftlantern {
namespace {

// Must match the detail in the signal name "script-message-with-reply-received::driftlantern" used
// in install.
constexpr const char* handler_name = "driftlantern";

// Runs as the body of an async function with name and payload as its arguments; a page without the
// hook ignores events instead of throwing.
constexpr const char* emit_body =
    "if (typeof window.__driftlanternEmit === 'function') "
    "window.__driftlanternEmit(name, payload);";

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};

}  // namespace

// The character after the origin must be '/' or nothing, so the origin followed by any other
// character, such as a port or a longer host, does not match.
bool is_app_origin_uri(std::string_view uri) {
    return uri.starts_with(app_origin) &&
           (uri.size() == app_origin.size() || uri[app_origin.size()] == '/');
}

Bridge::Bridge(const CommandRouter& router, ViewLookup view)
    : router_(router), view_(std::move(view)) {}

void Bridge::install(WebKitUserContentManager* manager) {
    g_signal_connect(manager, "script-message-with-reply-received::driftlantern",
                     G_CALLBACK(&Bridge::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                           nullptr);
}

bool Bridge::from_own_page() const {
    // Main-frame navigation is locked to the app origin and frames may only come from it or
    // blob: (content policy), so the view's document must be our own page.
    WebKitWebView* view = view_ ? view_() : nullptr;
    // A view with no URI yet, before its first load, fails the check.
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri && is_app_origin_uri(uri);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self_pointer) {
    const auto* self = static_cast<const Bridge*>(self_pointer);
    if (!self->from_own_page()) {
        webkit_script_message_reply_return_error_message(
            reply, "Commands are only accepted from the application's own page.");
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(
            reply, "The host expects the command as JSON text.");
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(value));
    // The JS context is retained so the reply value can be built in it after this handler has
    // returned.
    auto context = retain(jsc_value_get_context(value));
    // The reply gets its own reference, which ReplyUnref releases when the last copy of the sink
    // is destroyed, so the router may answer asynchronously.
    std::shared_ptr<WebKitScriptMessageReply> held(webkit_script_message_reply_ref(reply),
                                                   ReplyUnref{});
    auto sink =
        [held, context = std::shared_ptr<JSCContext>(std::move(context))](CommandOutcome outcome) {
            if (!outcome.ok) {
                webkit_script_message_reply_return_error_message(held.get(), outcome.text.c_str());
                return;
            }
            auto result =
                GObjectPtr<JSCValue>(jsc_value_new_string(context.get(), outcome.text.c_str()));
            webkit_script_message_reply_return_value(held.get(), result.get());
        };
    self->router_.dispatch_message(text.get(), std::move(sink));
    // TRUE tells WebKit the message is handled, with the reply either already returned or left to
    // the sink.
    return TRUE;
}

void Bridge::emit(std::string_view event, const nlohmann::json& payload) const {
    WebKitWebView* view = view_ ? view_() : nullptr;
    if (!view) return;
    const std::string name(event);
    // The replace error handler substitutes invalid UTF-8 in strings instead of letting dump
    // throw.
    const std::string payload_text =
        payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "payload",
                          g_variant_new_string(payload_text.c_str()));
    // The outcome of an emit is ignored; the callback only releases the result.
    webkit_web_view_call_async_javascript_function(
        view, emit_body, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            // Finishing collects the result and any error, and both are freed when they go out of
            // scope.
            GErrorOut error;
            GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, error.out()));
        },
        nullptr);
}

}  // namespace driftlantern
