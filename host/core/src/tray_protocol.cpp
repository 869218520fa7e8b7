#include <ostrel/host/tray_protocol.hpp>

namespace ostrel::host {

TrayProtocol choose_tray_protocol(const TrayDesktop& desktop) {
  // A desktop that draws StatusNotifier items usually also runs an XEmbed bridge or none at all;
  // the item is the one its tray shows natively.
  if (desktop.status_notifier_host) return TrayProtocol::status_notifier;
  if (desktop.xembed) return TrayProtocol::xembed;
  // No X11 display means no XEmbed icon can exist; an item still appears once a tray starts and
  // its watcher takes the registration.
  return TrayProtocol::status_notifier;
}

}  // namespace ostrel::host
