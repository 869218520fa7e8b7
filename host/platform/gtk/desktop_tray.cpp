// Picks the tray protocol the running desktop shows: a StatusNotifier item where a tray has
// registered with the session's watcher (Plasma, GNOME with the AppIndicator extension, most
// Wayland desktops), the XEmbed status icon otherwise.

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>

#include <memory>
#include <utility>

#include <ostrel/host/tray_protocol.hpp>

#include "gtk/gobject_ptr.hpp"
#include "gtk/tray_backends.hpp"

namespace ostrel::host::platform {
namespace {

// Start-up waits this long at most for a watcher that is on the bus but does not answer.
constexpr gint kWatcherTimeoutMs = 1000;

struct GVariantUnref {
  void operator()(GVariant* value) const {
    if (value) g_variant_unref(value);
  }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

bool status_notifier_host_registered() {
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr bus_error(raw_error);
  if (!bus) return false;
  // No auto-start: a watcher that is not running now has no tray behind it.
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kWatcherTimeoutMs, nullptr,
      &raw_error));
  GErrorPtr call_error(raw_error);
  if (!reply) return false;
  GVariant* raw_value = nullptr;
  g_variant_get(reply.get(), "(v)", &raw_value);
  GVariantPtr value(raw_value);
  return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
         g_variant_get_boolean(value.get());
}

bool xembed_available() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display);
}

}  // namespace

Result<std::unique_ptr<Tray>> make_tray(TraySpec spec) {
  const TrayDesktop desktop{
      .status_notifier_host = status_notifier_host_registered(),
      .xembed = xembed_available(),
  };
  switch (choose_tray_protocol(desktop)) {
    case TrayProtocol::status_notifier:
      return make_status_notifier_tray(std::move(spec));
    case TrayProtocol::xembed:
      break;
  }
  return make_xembed_tray(std::move(spec));
}

}  // namespace ostrel::host::platform
