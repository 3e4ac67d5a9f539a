/*
 * Turns the menu model into GTK widgets recursively: build_menu_bar and build_submenu append
 * whatever build_item returns, and build_item recurses into submenus. Each activatable item
 * carries a heap binding with a pointer to the handlers, its id and its standard action; the
 * signal's destroy notify frees the binding when the connection goes. Any failure destroys the
 * partly built widget and returns the error. The handlers passed in must outlive the menu, because
 * every binding points at them.
 */
#include "linux/menu_bar.hpp"

#include <memory>

namespace driftlantern {
namespace {

struct ItemBinding {
    const MenuHandlers* handlers;
    std::string id;
    StandardAction action;
};

// A standard action takes precedence over the id. If the matching handler is unset, the item does
// nothing.
void on_activate(GtkMenuItem*, gpointer data) {
    const auto* binding = static_cast<const ItemBinding*>(data);
    if (binding->action != StandardAction::none) {
        if (binding->handlers->on_standard_item)
            binding->handlers->on_standard_item(binding->action);
    } else if (binding->handlers->on_custom_item) {
        binding->handlers->on_custom_item(binding->id);
    }
}

Result<GtkWidget*> build_item(const MenuItem& item, GtkAccelGroup* accelerators,
                              const MenuHandlers& handlers);

Result<GtkWidget*> build_submenu(const std::vector<MenuItem>& items, GtkAccelGroup* accelerators,
                                 const MenuHandlers& handlers) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
    for (const auto& child : items) {
        auto widget = build_item(child, accelerators, handlers);
        if (!widget) {
            gtk_widget_destroy(menu);
            return widget.error();
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget.value());
    }
    return menu;
}

Result<GtkWidget*> build_item(const MenuItem& item, GtkAccelGroup* accelerators,
                              const MenuHandlers& handlers) {
    // Separators get no label, accelerator or binding.
    if (item.kind == MenuItem::Kind::separator) return gtk_separator_menu_item_new();
    GtkWidget* widget = gtk_menu_item_new_with_mnemonic(item.text.c_str());
    // A submenu item gets no accelerator or binding; its children carry their own.
    if (item.kind == MenuItem::Kind::submenu) {
        auto submenu = build_submenu(item.children, accelerators, handlers);
        if (!submenu) {
            gtk_widget_destroy(widget);
            return submenu.error();
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu.value());
        return widget;
    }
    if (!item.accelerator.empty()) {
        guint key = 0;
        GdkModifierType modifiers{};
        // An accelerator that cannot be parsed fails the whole menu build, not just this item.
        if (!parse_accelerator(item.accelerator, key, modifiers)) {
            gtk_widget_destroy(widget);
            return Error{"the accelerator \"" + item.accelerator + "\" of \"" + item.text +
                         "\" is not understood"};
        }
        if (item.standard == StandardAction::none) {
            gtk_widget_add_accelerator(widget, "activate", accelerators, key, modifiers,
                                       GTK_ACCEL_VISIBLE);
        } else {
            // For standard items only the label shows the keys. No accelerator is added, so the
            // key press still reaches the page.
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
            if (GTK_IS_ACCEL_LABEL(label))
                gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
        }
    }
    // The binding is freed by the destroy notify below when the handler is disconnected, which
    // happens when the widget is finalized.
    auto* binding = new ItemBinding{&handlers, item.id, item.standard};
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(on_activate), binding,
        [](gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); }, GConnectFlags{});
    return widget;
}

}  // namespace

bool parse_accelerator(const std::string& text, guint& key, GdkModifierType& modifiers) {
    std::string gtk;
    std::string rest = text;
    for (;;) {
        // The search starts at index 1, so a leading '+' is read as the key instead of as a
        // separator.
        const auto plus = rest.find('+', 1);
        if (plus == std::string::npos) break;
        const auto part = rest.substr(0, plus);
        rest = rest.substr(plus + 1);
        // The three spellings of the control modifier all map to Control. An unknown modifier
        // rejects the whole text.
        if (part == "CmdOrCtrl" || part == "Ctrl" || part == "Control")
            gtk += "<Control>";
        else if (part == "Shift")
            gtk += "<Shift>";
        else if (part == "Alt")
            gtk += "<Alt>";
        else
            return false;
    }
    // For example, "CmdOrCtrl+Shift+," becomes "<Control><Shift>comma".
    if (rest == ",")
        gtk += "comma";
    else if (rest == ".")
        gtk += "period";
    else
        gtk += rest;
    gtk_accelerator_parse(gtk.c_str(), &key, &modifiers);
    // gtk_accelerator_parse sets key to 0 when it cannot parse the text, which turns into false
    // here.
    return key != 0;
}

Result<GtkWidget*> build_menu_bar(const Menu& menu, GtkAccelGroup* accelerators,
                                  const MenuHandlers& handlers) {
    GtkWidget* bar = gtk_menu_bar_new();
    for (const auto& item : menu) {
        auto widget = build_item(item, accelerators, handlers);
        if (!widget) {
            // Destroying the bar also destroys the items already appended to it.
            gtk_widget_destroy(bar);
            return widget.error();
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), widget.value());
    }
    return bar;
}

}  // namespace driftlantern
