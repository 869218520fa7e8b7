#include <ostrel/host/tray_handlers.hpp>

namespace ostrel::host {
namespace {

// Tray actions are best effort: a window that is going away must not stop the next step, and
// the user gets no message for it.
void ignore(const Result<void>&) {}

void show_main(TrayActions& actions) {
  if (!actions.has_window(kTrayWindowLabel)) return;
  ignore(actions.show(kTrayWindowLabel));
  ignore(actions.focus(kTrayWindowLabel));
}

}  // namespace

void handle_tray_menu(TrayActions& actions, std::string_view item_id) {
  if (item_id == kTrayItemShow) {
    show_main(actions);
  } else if (item_id == kTrayItemHide) {
    if (actions.has_window(kTrayWindowLabel)) ignore(actions.hide(kTrayWindowLabel));
  } else if (item_id == kTrayItemQuit) {
    actions.exit(0);
  }
}

void handle_tray_icon(TrayActions& actions, const TrayEvent& event) {
  const auto* click = std::get_if<TrayClick>(&event);
  // A double click arrives after the releases of its two clicks, which have already acted.
  if (click == nullptr || click->button != MouseButton::left || click->state != ButtonState::up) {
    return;
  }
  show_main(actions);
}

}  // namespace ostrel::host
