/*
 * Builds the main window and keeps it running: a vertical box holds the menu bar, which
 * install_menu adds later, above a WebKit view that loads the embedded entry page. The constructor
 * connects window and view signals to static handlers that get this object as user data, and the
 * destructor disconnects them before destroying the window. Closing goes through the page:
 * on_delete asks the view to try closing, the page's unload question arrives through
 * on_script_dialog, and on_view_close destroys the window. on_destroy then clears the pointers
 * that every method checks. Navigation is kept to the app origin, new windows are refused, and a
 * crashed web process is reloaded only a limited number of times.
 */
#include "linux/main_window.hpp"

#include <cstdio>
#include <string>

#include "app/identity.hpp"
#include "linux/bridge.hpp"

namespace driftlantern {
namespace {

// Returns nullptr if the loader cannot be made, the bytes fail to write or the loader fails to
// close, so a bad icon is skipped instead of failing. The loader's pixbuf is borrowed, so it is
// retained before the loader is released.
GObjectPtr<GdkPixbuf> pixbuf_from(const std::string& png) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    const bool written = gdk_pixbuf_loader_write(
        loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (!written || !closed) return nullptr;
    return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

// load_entry and the crash reload both use this same address, made of app_origin, a slash and the
// entry file.
std::string entry_uri() {
    return std::string(app_origin) + "/" + std::string(WindowConfig::entry);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* application, const Configuration& configuration,
                       const WebViewOptions& options)
    : accelerators_(gtk_accel_group_new()) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_application(window_, application);
    gtk_window_set_title(window_, std::string(WindowConfig::title).c_str());
    gtk_window_set_role(window_, std::string(WindowConfig::label).c_str());
    gtk_window_set_default_size(window_, WindowConfig::width, WindowConfig::height);
    GdkGeometry geometry{};
    geometry.min_width = WindowConfig::min_width;
    geometry.min_height = WindowConfig::min_height;
    // Only the minimum size is enforced. The null widget applies the hints to the window itself.
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_add_accel_group(window_, accelerators_.get());
    apply_icons(configuration.icons);

    // One content manager carries the start scripts and the bridge. It is filled completely before
    // the view is created with it.
    auto manager = GObjectPtr<WebKitUserContentManager>(webkit_user_content_manager_new());
    for (const auto& source : options.start_scripts) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager.get(), script);
        // The manager holds its own reference to the script, so this one is dropped at once.
        webkit_user_script_unref(script);
    }
    if (options.attach_bridge) options.attach_bridge(manager.get());

    // Automation control and the content manager are construct properties, so they are fixed when
    // the view is made.
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", options.context, "user-content-manager", manager.get(),
        "is-controlled-by-automation", options.controlled_by_automation ? TRUE : FALSE, nullptr));
    if (!options.cors_allowlist.empty()) {
        // WebKit takes a nullptr-terminated array of C strings, and the pointers borrow from
        // options.
        std::vector<const gchar*> patterns;
        for (const auto& pattern : options.cors_allowlist) patterns.push_back(pattern.c_str());
        patterns.push_back(nullptr);
        webkit_web_view_set_cors_allowlist(view_, patterns.data());
    }

    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The view is packed at the end and fills the space, so the bar that install_menu packs at the
    // start sits above it.
    gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box_);

    g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::on_destroy), this);
    g_signal_connect(view_, "close", G_CALLBACK(&MainWindow::on_view_close), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&MainWindow::on_web_process_terminated), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&MainWindow::on_create), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&MainWindow::on_script_dialog), this);
}

// Handlers are disconnected first, so destroying the window no longer calls back into this object.
// If the window was already destroyed, on_destroy has nulled window_ and nothing is left to do.
MainWindow::~MainWindow() {
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void MainWindow::apply_icons(const EmbeddedFiles& icons) {
    GList* list = nullptr;
    // The GList holds raw pointers; held keeps each pixbuf referenced until the list has been
    // handed to GTK.
    std::vector<GObjectPtr<GdkPixbuf>> held;
    // A size that is missing or cannot be decoded is skipped. If none load, the window keeps its
    // default icon.
    for (int size : {32, 64, 128, 256}) {
        const auto png = icons.read("icon-" + std::to_string(size) + ".png");
        if (!png) continue;
        if (auto pixbuf = pixbuf_from(*png.value())) {
            list = g_list_append(list, pixbuf.get());
            held.push_back(std::move(pixbuf));
        }
    }
    if (list) gtk_window_set_icon_list(window_, list);
    // This frees only the list cells. The pixbufs are released when held goes out of scope.
    g_list_free(list);
}

Status MainWindow::install_menu(const Menu& menu, const MenuHandlers& handlers) {
    auto bar = build_menu_bar(menu, accelerators_.get(), handlers);
    if (!bar) return bar.error();
    // The bar is packed at the start of the box, above the view, and shown on its own so it
    // appears even if the window is already visible.
    gtk_box_pack_start(GTK_BOX(box_), bar.value(), FALSE, FALSE, 0);
    gtk_widget_show_all(bar.value());
    return ok_status();
}

void MainWindow::load_entry() {
    if (view_) webkit_web_view_load_uri(view_, entry_uri().c_str());
}

void MainWindow::show() {
    if (window_) gtk_widget_show_all(GTK_WIDGET(window_));
}

void MainWindow::request_close() {
    if (window_) gtk_window_close(window_);
}

void MainWindow::run_standard_action(StandardAction action) {
    // After the window is destroyed, menu actions do nothing.
    if (!window_ || !view_) return;
    const auto edit = [this](const char* command) {
        webkit_web_view_execute_editing_command(view_, command);
    };
    switch (action) {
        case StandardAction::close_window:
        // Quit and close both take the close path, so the page's unload guard can still keep the
        // window open.
        case StandardAction::quit:
            request_close();
            break;
        case StandardAction::undo:
            edit(WEBKIT_EDITING_COMMAND_UNDO);
            break;
        case StandardAction::redo:
            edit(WEBKIT_EDITING_COMMAND_REDO);
            break;
        case StandardAction::cut:
            edit(WEBKIT_EDITING_COMMAND_CUT);
            break;
        case StandardAction::copy:
            edit(WEBKIT_EDITING_COMMAND_COPY);
            break;
        case StandardAction::paste:
            edit(WEBKIT_EDITING_COMMAND_PASTE);
            break;
        case StandardAction::select_all:
            edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
            break;
        case StandardAction::minimize:
            gtk_window_iconify(window_);
            break;
        case StandardAction::maximize:
            // Maximize toggles: an already maximized window is restored.
            if (gtk_window_is_maximized(window_))
                gtk_window_unmaximize(window_);
            else
                gtk_window_maximize(window_);
            break;
        case StandardAction::about: {
            const std::string name(Identity::display_name);
            const std::string version(Identity::version);
            const std::string comments(Identity::description);
            gtk_show_about_dialog(window_, "program-name", name.c_str(), "version", version.c_str(),
                                  "comments", comments.c_str(), nullptr);
            break;
        }
        case StandardAction::none:
            break;
    }
}

// The close button asks the page first: try_close runs its unload guard, and the view's
// "close" signal comes back only when the page lets go. A page that no longer answers
// cannot guard anything, so the window then closes at once.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self_pointer) {
    auto* self = static_cast<MainWindow*>(self_pointer);
    // Returning FALSE lets GTK's default handler destroy the window; TRUE keeps it open while the
    // page decides. For example, with a hung page the responsiveness check fails and the window
    // closes without asking.
    if (self->close_confirmed_ || !self->view_ ||
        !webkit_web_view_get_is_web_process_responsive(self->view_))
        return FALSE;
    // The answer arrives later as the view's close signal, or never if the user stays.
    webkit_web_view_try_close(self->view_);
    return TRUE;
}

void MainWindow::on_view_close(WebKitWebView*, gpointer self_pointer) {
    auto* self = static_cast<MainWindow*>(self_pointer);
    // Once the page has agreed, any further delete-event passes straight through without asking
    // again.
    self->close_confirmed_ = true;
    if (self->window_) gtk_widget_destroy(GTK_WIDGET(self->window_));
}

void MainWindow::on_destroy(GtkWidget*, gpointer self_pointer) {
    auto* self = static_cast<MainWindow*>(self_pointer);
    // GTK destroys these widgets; clearing the pointers makes every method and the destructor skip
    // them from now on.
    self->window_ = nullptr;
    self->view_ = nullptr;
    self->box_ = nullptr;
}

gboolean MainWindow::on_web_process_terminated(WebKitWebView* view,
                                               WebKitWebProcessTerminationReason reason,
                                               gpointer self_pointer) {
    auto* self = static_cast<MainWindow*>(self_pointer);
    std::fprintf(stderr, "The interface's web process ended (%s); reloading it.\n",
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
    // Reload at once, but stop after repeated crashes in quick succession to avoid a loop.
    const gint64 now = g_get_monotonic_time();
    // A crash less than 10 seconds after the previous one extends the streak; otherwise the count
    // restarts at 1. For example, crashes at 0, 4, 8 and 12 seconds count 1, 2, 3 and 4.
    self->recent_crashes_ =
        now - self->last_crash_us_ < 10 * G_USEC_PER_SEC ? self->recent_crashes_ + 1 : 1;
    self->last_crash_us_ = now;
    // With the count above 3, nothing reloads and the view stays as it is. Returning TRUE marks
    // the event as handled.
    if (self->recent_crashes_ <= 3) webkit_web_view_load_uri(view, entry_uri().c_str());
    return TRUE;
}

// The window only ever shows the embedded interface: the main frame never navigates away
// from the app origin, and no page opens a window of its own (links that should leave the
// program go to the system's browser through the URL opener).
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Decisions other than navigation and new windows, such as responses, keep WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(navigation);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // A missing request or URI becomes an empty target, which none of the allowed cases match, so
    // it is ignored.
    const std::string_view target = uri ? uri : "";
    const bool allowed =
        is_app_origin_uri(target) || target == "about:blank" || target == "about:srcdoc";
    if (!allowed) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Returning FALSE leaves an allowed navigation to WebKit's default handling.
    return FALSE;
}

// The page's unload guard (unsaved work) asks through a native question; leaving is never
// the default answer.
gboolean MainWindow::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                      gpointer self_pointer) {
    auto* self = static_cast<MainWindow*>(self_pointer);
    // Other dialog types, or a question with no window to attach to, fall back to WebKit's own
    // handling.
    if (webkit_script_dialog_get_dialog_type(dialog) !=
            WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ||
        !self->window_)
        return FALSE;
    GtkWidget* question = gtk_message_dialog_new(
        self->window_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "Leave without saving?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question),
                                             "Changes you made may not be saved.");
    gtk_window_set_title(GTK_WINDOW(question), std::string(WindowConfig::title).c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(question), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Stay is the default, so pressing Enter keeps the page.
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    // The answer comes asynchronously, after this handler returns. The extra reference keeps the
    // dialog valid until the response callback releases it.
    webkit_script_dialog_ref(dialog);
    g_signal_connect(
        question, "response", G_CALLBACK(+[](GtkDialog* widget, gint response, gpointer data) {
            auto* pending = static_cast<WebKitScriptDialog*>(data);
            // Only Leave confirms. Stay, Escape or closing the question all count as staying.
            webkit_script_dialog_confirm_set_confirmed(pending, response == GTK_RESPONSE_ACCEPT);
            webkit_script_dialog_close(pending);
            webkit_script_dialog_unref(pending);
            gtk_widget_destroy(GTK_WIDGET(widget));
        }),
        dialog);
    gtk_widget_show_all(question);
    return TRUE;
}

// Returning nullptr refuses every request for a new view, such as a page opening a window.
GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

}  // namespace driftlantern
