// The tray icon as an XEmbed status icon. GtkStatusIcon is deprecated, but it is the only tray
// icon GTK 3 has that reports the release of a click (the newer indicator protocols turn every
// click into a menu), so its calls are wrapped to silence the deprecation warnings here alone.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <utility>

#include "gtk/gobject_ptr.hpp"
#include "tray.hpp"

namespace ostrel::host::platform {
namespace {

constexpr const char* kItemIdKey = "ostrel-tray-item-id";
constexpr guint kLeftButton = 1;
constexpr guint kMiddleButton = 2;
constexpr guint kRightButton = 3;

Result<GObjectPtr<GdkPixbuf>> load_png(std::span<const std::uint8_t> png) {
  if (png.empty()) return make_error("the tray icon image is empty");
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return make_error("no PNG loader for the tray icon image");
  GError* raw_error = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw_error) &&
                       gdk_pixbuf_loader_close(loader.get(), &raw_error);
  GErrorPtr error(raw_error);
  if (!written) {
    // A loader that failed to write still has to be closed before it goes.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return make_error(std::string("the tray icon image cannot be read: ") +
                      (error ? error->message : "unknown error"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return make_error("the tray icon image cannot be read");
  return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf)));
}

std::optional<MouseButton> mouse_button(guint button) {
  switch (button) {
    case kLeftButton:
      return MouseButton::left;
    case kMiddleButton:
      return MouseButton::middle;
    case kRightButton:
      return MouseButton::right;
    default:
      return std::nullopt;
  }
}

class GtkTray final : public Tray {
 public:
  explicit GtkTray(TraySpec spec) : spec_(std::move(spec)) {}

  ~GtkTray() override {
    if (icon_) {
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      gtk_status_icon_set_visible(icon_.get(), FALSE);
      G_GNUC_END_IGNORE_DEPRECATIONS
      g_signal_handlers_disconnect_by_data(icon_.get(), this);
    }
    // Destroying the menu takes its items, and with them their handlers, along.
    if (menu_) gtk_widget_destroy(GTK_WIDGET(menu_.get()));
  }

  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

  Result<void> create() {
    auto image = load_png(spec_.png_image);
    if (!image) return image.error();
    if (auto menu = create_menu(); !menu) return menu;

    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStatusIcon* icon = gtk_status_icon_new_from_pixbuf(image->get());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!icon) return make_error("the tray icon cannot be created");
    icon_.reset(icon);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_tooltip_text(icon, spec_.tooltip.c_str());
    if (!spec_.title.empty()) gtk_status_icon_set_title(icon, spec_.title.c_str());
    if (!spec_.name.empty()) gtk_status_icon_set_name(icon, spec_.name.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(icon, "button-press-event", G_CALLBACK(&GtkTray::on_press), this);
    g_signal_connect(icon, "button-release-event", G_CALLBACK(&GtkTray::on_release), this);
    g_signal_connect(icon, "popup-menu", G_CALLBACK(&GtkTray::on_popup_menu), this);
    return {};
  }

 private:
  Result<void> create_menu() {
    GtkWidget* menu = gtk_menu_new();
    if (!menu) return make_error("the tray menu cannot be created");
    menu_.reset(GTK_MENU(g_object_ref_sink(menu)));
    for (const auto& entry : spec_.menu) {
      GtkWidget* item = entry.id.empty() ? gtk_separator_menu_item_new()
                                         : gtk_menu_item_new_with_label(entry.text.c_str());
      if (!item) {
        return make_error("the tray menu item " + (entry.id.empty() ? "separator" : entry.id) +
                          " cannot be created");
      }
      if (!entry.id.empty()) {
        g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), &g_free);
        g_signal_connect(item, "activate", G_CALLBACK(&GtkTray::on_item), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      gtk_widget_show(item);
    }
    return {};
  }

  void report(const TrayEvent& event) {
    if (spec_.on_icon_event) spec_.on_icon_event(event);
  }

  static gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<GtkTray*>(data);
    const auto button = mouse_button(event->button);
    if (button && event->type == GDK_BUTTON_PRESS) {
      self.report(TrayClick{*button, ButtonState::down});
    } else if (button && event->type == GDK_2BUTTON_PRESS) {
      self.report(TrayDoubleClick{*button});
    }
    // Not handled, so the status icon still raises its menu on a right click.
    return FALSE;
  }

  static gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<GtkTray*>(data);
    if (const auto button = mouse_button(event->button)) {
      self.report(TrayClick{*button, ButtonState::up});
    }
    return FALSE;
  }

  static void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
    auto& self = *static_cast<GtkTray*>(data);
    // Placed at the pointer, which is on the icon that was clicked.
    gtk_menu_popup_at_pointer(self.menu_.get(), nullptr);
  }

  static void on_item(GtkMenuItem* item, gpointer data) {
    auto& self = *static_cast<GtkTray*>(data);
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    if (id && self.spec_.on_menu_item) self.spec_.on_menu_item(id);
  }

  TraySpec spec_;
  GObjectPtr<GtkMenu> menu_;
  GObjectPtr<GtkStatusIcon> icon_;
};

}  // namespace

Result<std::unique_ptr<Tray>> make_tray(TraySpec spec) {
  auto tray = std::make_unique<GtkTray>(std::move(spec));
  if (auto created = tray->create(); !created) return created.error();
  return std::unique_ptr<Tray>(std::move(tray));
}

}  // namespace ostrel::host::platform
