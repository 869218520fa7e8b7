#pragma once

// What the tray icon and its menu do with the application's windows. Toolkit-free, so the rules
// (which clicks count, which failures are ignored) are tested without a display.

#include <string_view>
#include <variant>

#include <ostrel/result.hpp>

namespace ostrel::host {

inline constexpr std::string_view kTrayWindowLabel = "main";
inline constexpr std::string_view kTrayItemShow = "show";
inline constexpr std::string_view kTrayItemHide = "hide";
inline constexpr std::string_view kTrayItemQuit = "quit";

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

struct TrayClick {
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
};
struct TrayDoubleClick {
  MouseButton button = MouseButton::left;
};
struct TrayEnter {};
struct TrayMove {};
struct TrayLeave {};

using TrayEvent = std::variant<TrayClick, TrayDoubleClick, TrayEnter, TrayMove, TrayLeave>;

// The window operations the tray needs.
class TrayActions {
 public:
  virtual ~TrayActions() = default;
  virtual bool has_window(std::string_view label) const = 0;
  virtual Result<void> show(std::string_view label) = 0;
  virtual Result<void> focus(std::string_view label) = 0;
  virtual Result<void> hide(std::string_view label) = 0;
  // Ends the application with `status` through its normal exit work.
  virtual void exit(int status) = 0;
};

// A chosen menu item: `show`, `hide` or `quit`; any other id does nothing.
void handle_tray_menu(TrayActions& actions, std::string_view item_id);

// An event on the icon: only the release of a left click shows and focuses `main`.
void handle_tray_icon(TrayActions& actions, const TrayEvent& event);

}  // namespace ostrel::host
