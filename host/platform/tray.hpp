#pragma once

// The application's icon in the desktop's tray, with its menu. Nothing above this header knows
// which tray protocol carries it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/host/tray_handlers.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host::platform {

// A menu entry; an empty `id` makes a separator.
struct TrayMenuEntry {
  std::string id;
  std::string text;
};

struct TraySpec {
  std::span<const std::uint8_t> png_image;  // must outlive the call only
  std::string tooltip;
  // The icon's own window title, for assistive tools; it must differ from every window title, so
  // nothing that looks for the application's windows by title takes the icon for one.
  std::string title;
  std::string name;  // tells the icon apart from other programs' icons in the tray
  std::vector<TrayMenuEntry> menu;
  // Both arrive on the main thread.
  std::function<void(std::string_view item_id)> on_menu_item;
  std::function<void(const TrayEvent& event)> on_icon_event;
};

// Lives as long as the icon should stay in the tray.
class Tray {
 public:
  virtual ~Tray() = default;
};

// Needs the window system to be open. Fails when the image, the menu, one of its items or the
// icon cannot be created.
Result<std::unique_ptr<Tray>> make_tray(TraySpec spec);

}  // namespace ostrel::host::platform
