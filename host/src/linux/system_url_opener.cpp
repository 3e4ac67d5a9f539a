/*
 * Opens a URL with the desktop's default application asynchronously. When a default display
 * exists, its launch context is passed along, and the outcome reaches the completion once the
 * launch finishes.
 */
#include "linux/system_url_opener.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

#include "linux/gobject_ptr.hpp"

namespace driftlantern {

void SystemUrlOpener::open(const std::string& url, std::function<void(Status)> done) {
    using Done = std::function<void(Status)>;
    GdkDisplay* display = gdk_display_get_default();
    GObjectPtr<GdkAppLaunchContext> context(display ? gdk_display_get_app_launch_context(display)
                                                    : nullptr);
    g_app_info_launch_default_for_uri_async(
        url.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GErrorOut error;
            if (!g_app_info_launch_default_for_uri_finish(result, error.out())) {
                // A failed launch without a GError gets a generic message, so the completion
                // always receives text.
                return (*done)(Error{error ? error.message() : "No application opens this URL."});
            }
            (*done)(ok_status());
        },
        new Done(std::move(done)));
}

}  // namespace driftlantern
