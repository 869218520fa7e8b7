#include "app_tray.hpp"

#include <ostrel/host/tray_handlers.hpp>

#include "application.hpp"
#include "tray_icon.hpp"

namespace ostrel::host {
namespace {

class ApplicationTrayActions final : public TrayActions {
 public:
  explicit ApplicationTrayActions(Application& app) : app_(app) {}

  bool has_window(std::string_view label) const override {
    return app_.windows().has_window(label);
  }
  Result<void> show(std::string_view label) override { return app_.windows().show(label); }
  Result<void> focus(std::string_view label) override { return app_.windows().focus(label); }
  Result<void> hide(std::string_view label) override { return app_.windows().hide(label); }
  // The normal exit path, so the window state is written before the process ends.
  void exit(int status) override { app_.request_exit(status, false); }

 private:
  Application& app_;
};

}  // namespace

Result<std::unique_ptr<platform::Tray>> make_application_tray(Application& app) {
  platform::TraySpec spec;
  spec.png_image = tray_icon_png();
  spec.tooltip = "Ostrel";
  spec.title = "Ostrel tray icon";
  spec.name = "ostrel-tray";
  spec.menu = {
      {std::string(kTrayItemShow), "Show Ostrel"},
      {std::string(kTrayItemHide), "Hide"},
      {"", ""},
      {std::string(kTrayItemQuit), "Quit"},
  };
  // The handlers hold no state of their own; the actions only reach into the application.
  auto actions = std::make_shared<ApplicationTrayActions>(app);
  spec.on_menu_item = [actions](std::string_view id) { handle_tray_menu(*actions, id); };
  spec.on_icon_event = [actions](const TrayEvent& event) { handle_tray_icon(*actions, event); };
  return platform::make_tray(std::move(spec));
}

}  // namespace ostrel::host
