/*
 * Builds a GtkMenu from the entry list, keeping each entry's id on its widget so that one shared
 * callback can read it back and pass it to the caller's handler.
 */
#include "gtk/tray_menu.hpp"

#include <string>

namespace ostrel::host::platform {
namespace {

constexpr const char* kItemIdKey = "ostrel-tray-item-id";

void on_activate(GtkMenuItem* item, gpointer data) {
  const auto& handler = *static_cast<const TrayMenuHandler*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  // Calling an empty std::function would throw inside GTK's signal emission, so without a handler
  // the click does nothing.
  if (id && handler) handler(id);
}

}  // namespace

Result<TrayMenuPtr> make_tray_menu(std::span<const TrayMenuEntry> entries,
                                   const TrayMenuHandler& on_item) {
  GtkWidget* widget = gtk_menu_new();
  if (!widget) return make_error("the tray menu cannot be created");
  // Owned from here on, so an error return in the loop destroys the half-built menu.
  TrayMenuPtr menu(GTK_MENU(g_object_ref_sink(widget)));
  for (const auto& entry : entries) {
    GtkWidget* item = entry.id.empty() ? gtk_separator_menu_item_new()
                                       : gtk_menu_item_new_with_label(entry.text.c_str());
    if (!item) {
      return make_error("the tray menu item " + (entry.id.empty() ? "separator" : entry.id) +
                        " cannot be created");
    }
    if (!entry.id.empty()) {
      // The item holds its own copy of the id, so `entries` may go once this returns.
      g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), &g_free);
      g_signal_connect(item, "activate", G_CALLBACK(&on_activate),
                       const_cast<TrayMenuHandler*>(&on_item));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), item);
    gtk_widget_show(item);
  }
  return menu;
}

}  // namespace ostrel::host::platform
