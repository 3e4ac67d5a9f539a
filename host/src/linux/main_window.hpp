// The window "main": menu bar above a web view on the embedded interface.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "app/configuration.hpp"
#include "app/menu_model.hpp"
#include "app/result.hpp"
#include "linux/gobject_ptr.hpp"
#include "linux/menu_bar.hpp"

namespace driftlantern {

struct WebViewOptions {
    WebKitWebContext* context = nullptr;
    bool controlled_by_automation = false;
    std::vector<std::string> start_scripts;
    std::vector<std::string> cors_allowlist;
    std::function<void(WebKitUserContentManager*)> attach_bridge;
};

class MainWindow {
  public:
    MainWindow(GtkApplication* application, const Configuration& configuration,
               const WebViewOptions& options);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // nullptr once the window has been destroyed.
    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_; }

    Status install_menu(const Menu& menu, const MenuHandlers& handlers);
    void load_entry();
    void show();
    // Closes the way the title bar's close button does: the page's unload guard may keep it.
    void request_close();
    void run_standard_action(StandardAction action);

  private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static gboolean on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                              gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    void apply_icons(const EmbeddedFiles& icons);

    GtkWindow* window_ = nullptr;    // owned by GTK as a toplevel
    WebKitWebView* view_ = nullptr;  // owned by the window
    GtkWidget* box_ = nullptr;
    GObjectPtr<GtkAccelGroup> accelerators_;
    bool close_confirmed_ = false;
    gint64 last_crash_us_ = 0;
    int recent_crashes_ = 0;
};

}  // namespace driftlantern
