#pragma once

// Which tray protocol carries the icon on the running desktop. Kept apart from the toolkit so the
// rule is tested without a session bus or a display.

namespace ostrel::host {

enum class TrayProtocol {
  // An X11 status icon embedded by the tray; it sees every click on the icon.
  xembed,
  // An item registered with the desktop's StatusNotifier watcher; the desktop draws the icon and
  // its menu, and the icon's own clicks never reach the application.
  status_notifier,
};

// What the desktop offers, probed once at start-up.
struct TrayDesktop {
  // A StatusNotifier watcher is on the session bus and a tray (a host) has registered with it.
  bool status_notifier_host = false;
  // The display is an X11 one, where an XEmbed status icon can be created.
  bool xembed = false;
};

TrayProtocol choose_tray_protocol(const TrayDesktop& desktop);

}  // namespace ostrel::host
