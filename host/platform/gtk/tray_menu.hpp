#pragma once

// The tray's GtkMenu, shared by both tray protocols: the XEmbed icon pops it up itself, the
// StatusNotifier item has it exported over D-Bus.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "gtk/gobject_ptr.hpp"
#include "tray.hpp"

namespace ostrel::host::platform {

using TrayMenuHandler = std::function<void(std::string_view item_id)>;

// Owns the floating reference of the menu, and destroys the menu (taking its items and their
// handlers along) when it goes.
struct TrayMenuDestroy {
  void operator()(GtkMenu* menu) const {
    if (!menu) return;
    gtk_widget_destroy(GTK_WIDGET(menu));
    g_object_unref(menu);
  }
};
using TrayMenuPtr = std::unique_ptr<GtkMenu, TrayMenuDestroy>;

// `on_item` is called with the chosen entry's id; it must outlive the menu.
Result<TrayMenuPtr> make_tray_menu(std::span<const TrayMenuEntry> entries,
                                   const TrayMenuHandler& on_item);

}  // namespace ostrel::host::platform
