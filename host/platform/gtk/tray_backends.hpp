#pragma once

// The two ways the tray reaches the desktop; `make_tray` picks one at start-up.

#include <memory>

#include "tray.hpp"

namespace ostrel::host::platform {

// GTK's XEmbed status icon: needs an X11 display; sees every click on the icon.
Result<std::unique_ptr<Tray>> make_xembed_tray(TraySpec spec);

// A StatusNotifier item with its menu exported over D-Bus: menu only, the desktop keeps the
// icon's own clicks to itself, so `on_icon_event` is never called.
Result<std::unique_ptr<Tray>> make_status_notifier_tray(TraySpec spec);

}  // namespace ostrel::host::platform
