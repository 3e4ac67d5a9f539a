/*
 * Implements the dialog service with native GTK 3 dialogs. A file chooser is a
 * GtkFileChooserNative kept with its callback in a heap PendingChooser. Ownership of that object
 * passes to the response handler, which frees it, destroys the dialog and calls back. The save
 * dialog reuses this path and keeps only the first chosen file. Message dialogs follow the same
 * pattern with a PendingMessage, mapping OK to the ok label and any other response to the
 * dismissed label. All three are modal to the window returned by parent_.
 */
#include "linux/gtk_dialogs.hpp"

#include <memory>

#include "linux/gobject_ptr.hpp"

namespace driftlantern {
namespace {

// Each extension becomes a "*.ext" glob, so "png" matches "*.png"; a filter with no extensions
// gets no pattern.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser sinks it
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

std::vector<std::string> chosen_filenames(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    // The caller owns both the list and each string, so g_slist_free_full with g_free releases
    // both once they are copied.
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(names, g_free);
    return paths;
}

// A native chooser and what to do with its answer; lives until the user responds.
struct PendingChooser {
    GObjectPtr<GtkFileChooserNative> chooser;
    std::function<void(std::vector<std::string>)> done;
};

// The unique_ptr is released only after show, handing ownership to the signal's data pointer,
// which the response handler adopts.
void show_chooser(std::unique_ptr<PendingChooser> pending) {
    auto* native = GTK_NATIVE_DIALOG(pending->chooser.get());
    gtk_native_dialog_set_modal(native, TRUE);
    g_signal_connect(
        native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            // Adopting the pointer here frees the chooser and its callback when the handler
            // returns, after done has run.
            std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
            std::vector<std::string> paths;
            // Any response other than accept, including closing the dialog, yields an empty list,
            // which is the cancel signal.
            if (response == GTK_RESPONSE_ACCEPT) {
                paths = chosen_filenames(GTK_FILE_CHOOSER(dialog));
            }
            // The dialog is destroyed before done runs; the PendingChooser's own reference to it
            // is dropped when pending goes out of scope.
            gtk_native_dialog_destroy(dialog);
            pending->done(std::move(paths));
        }),
        pending.get());
    gtk_native_dialog_show(native);
    pending.release();  // owned by the response handler from here on
}

// GTK reads an underscore in a button label as a mnemonic marker; labels are shown as given.
std::string literal_label(const std::string& label) {
    std::string escaped;
    for (char c : label) {
        if (c == '_') escaped += '_';
        escaped += c;
    }
    return escaped;
}

// Anything other than warning or error, info included, maps to the info icon.
GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::error:
            return GTK_MESSAGE_ERROR;
        case MessageKind::info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

}  // namespace

void GtkDialogs::open_file(const OpenFileRequest& request,
                           std::function<void(std::vector<std::string>)> done) {
    const auto action =
        request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto pending = std::make_unique<PendingChooser>();
    pending->chooser.reset(
        gtk_file_chooser_native_new("Open File", parent_(), action, nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(pending->chooser.get());
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    // Local-only keeps choices to paths that gtk_file_chooser_get_filenames can return as file
    // names.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, request.filters);
    pending->done = std::move(done);
    show_chooser(std::move(pending));
}

void GtkDialogs::save_file(const SaveFileRequest& request,
                           std::function<void(std::optional<std::string>)> done) {
    auto pending = std::make_unique<PendingChooser>();
    pending->chooser.reset(gtk_file_chooser_native_new(
        "Save File", parent_(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(pending->chooser.get());
    // GTK asks before replacing an existing file, so the callback only sees confirmed choices.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, request.filters);
    if (request.default_path) {
        // A bare name suggests the file name; a whole path (Save As) also picks the folder.
        const std::string& suggestion = *request.default_path;
        if (g_path_is_absolute(suggestion.c_str())) {
            GCharPtr folder(g_path_get_dirname(suggestion.c_str()));
            GCharPtr name(g_path_get_basename(suggestion.c_str()));
            gtk_file_chooser_set_current_folder(chooser, folder.get());
            gtk_file_chooser_set_current_name(chooser, name.get());
        } else {
            gtk_file_chooser_set_current_name(chooser, suggestion.c_str());
        }
    }
    // The shared chooser path hands back a vector: an empty one means cancelled and becomes
    // nullopt, otherwise only the first path is kept.
    pending->done = [done = std::move(done)](std::vector<std::string> paths) {
        done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
    };
    show_chooser(std::move(pending));
}

void GtkDialogs::message(const MessageRequest& request, std::function<void(std::string)> done) {
    // GTK_BUTTONS_NONE leaves room for the request's own buttons; the message goes through "%s",
    // so any percent sign in it is shown rather than read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent_(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
    if (request.title) gtk_window_set_title(GTK_WINDOW(dialog), request.title->c_str());
    // The cancel button is added first, so it sits before OK.
    if (request.cancel_label) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), literal_label(*request.cancel_label).c_str(),
                              GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), literal_label(request.ok_label).c_str(),
                          GTK_RESPONSE_OK);

    struct PendingMessage {
        std::string ok_label;
        std::string dismissed_label;
        std::function<void(std::string)> done;
    };
    auto* pending =
        new PendingMessage{request.ok_label, request.dismissed_label(), std::move(done)};
    g_signal_connect(
        dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
            std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
            gtk_widget_destroy(GTK_WIDGET(dialog));
            // Closing the window or pressing Escape counts as the cancelling button.
            pending->done(response == GTK_RESPONSE_OK ? pending->ok_label
                                                      : pending->dismissed_label);
        }),
        pending);
    gtk_widget_show_all(dialog);
}

}  // namespace driftlantern
