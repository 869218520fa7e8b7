// The tray icon as an XEmbed status icon. GtkStatusIcon is deprecated, but it is the only tray
// icon GTK 3 has that reports the release of a click (the newer indicator protocols turn every
// click into a menu), so its calls are wrapped to silence the deprecation warnings here alone.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <utility>

#include "gtk/gobject_ptr.hpp"
#include "gtk/tray_backends.hpp"
#include "gtk/tray_menu.hpp"

namespace ostrel::host::platform {
namespace {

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
  }

  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

  Result<void> create() {
    auto image = load_png(spec_.png_image);
    if (!image) return image.error();
    auto menu = make_tray_menu(spec_.menu, spec_.on_menu_item);
    if (!menu) return menu.error();
    menu_ = std::move(*menu);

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

  TraySpec spec_;
  TrayMenuPtr menu_;
  GObjectPtr<GtkStatusIcon> icon_;
};

}  // namespace

Result<std::unique_ptr<Tray>> make_xembed_tray(TraySpec spec) {
  auto tray = std::make_unique<GtkTray>(std::move(spec));
  if (auto created = tray->create(); !created) return created.error();
  return std::unique_ptr<Tray>(std::move(tray));
}

}  // namespace ostrel::host::platform
