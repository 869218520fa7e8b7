// The tray as a StatusNotifier item, through libayatana-appindicator: it registers the item with
// the session's watcher and exports the GtkMenu over com.canonical.dbusmenu, so the desktop's
// own tray draws the icon and the menu. Menu only: the desktop keeps the icon's own clicks to
// itself, which is why the item is used only where the tray shows such items natively.

#include <libayatana-appindicator/app-indicator.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "gtk/gobject_ptr.hpp"
#include "gtk/tray_backends.hpp"
#include "gtk/tray_menu.hpp"

namespace ostrel::host::platform {
namespace {

constexpr const char* kDefaultName = "ostrel-tray";

// The item names its icon by file, so the embedded image is written to a directory of this
// process's own in the user's runtime directory (private to the user), and removed with the item.
class IconDirectory {
 public:
  IconDirectory() = default;
  ~IconDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  IconDirectory(const IconDirectory&) = delete;
  IconDirectory& operator=(const IconDirectory&) = delete;

  Result<std::filesystem::path> write(std::span<const std::uint8_t> png, const std::string& name) {
    // Without XDG_RUNTIME_DIR GLib falls back to the cache directory, which may not exist yet.
    const std::string parent = g_get_user_runtime_dir();
    std::string pattern = (std::filesystem::path(parent) / (name + "-XXXXXX")).string();
    // mkdtemp makes the directory with mode 0700 under a name nobody else can have taken.
    if (g_mkdir_with_parents(parent.c_str(), 0700) != 0 || !mkdtemp(pattern.data())) {
      return make_error("the tray icon's directory cannot be created in " + parent);
    }
    path_ = pattern;
    const auto file = path_ / (name + ".png");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) return make_error("the tray icon image cannot be written to " + file.string());
    return file;
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class StatusNotifierTray final : public Tray {
 public:
  explicit StatusNotifierTray(TraySpec spec) : spec_(std::move(spec)) {}

  ~StatusNotifierTray() override {
    // Passive takes the item out of the tray at once, before the menu under it goes.
    if (indicator_) app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  }

  StatusNotifierTray(const StatusNotifierTray&) = delete;
  StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

  Result<void> create() {
    if (spec_.png_image.empty()) return make_error("the tray icon image is empty");
    const std::string name = spec_.name.empty() ? kDefaultName : spec_.name;
    auto icon = icon_directory_.write(spec_.png_image, name);
    if (!icon) return icon.error();
    auto menu = make_tray_menu(spec_.menu, spec_.on_menu_item);
    if (!menu) return menu.error();
    menu_ = std::move(*menu);

    // An absolute file name is read by StatusNotifier trays without any icon theme; the directory
    // is also given as the item's icon theme path for trays that look names up there.
    AppIndicator* indicator = app_indicator_new_with_path(name.c_str(), icon->c_str(),
                                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                          icon_directory_.path().c_str());
    if (!indicator) return make_error("the tray item cannot be created");
    indicator_.reset(indicator);
    // The item has no tooltip of its own; trays show its title on hover instead.
    app_indicator_set_title(indicator, spec_.tooltip.c_str());
    app_indicator_set_menu(indicator, menu_.get());
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return {};
  }

 private:
  // Destroyed in reverse: the item lets go of the menu before the menu and its handler go.
  TraySpec spec_;
  IconDirectory icon_directory_;
  TrayMenuPtr menu_;
  GObjectPtr<AppIndicator> indicator_;
};

}  // namespace

Result<std::unique_ptr<Tray>> make_status_notifier_tray(TraySpec spec) {
  auto tray = std::make_unique<StatusNotifierTray>(std::move(spec));
  if (auto created = tray->create(); !created) return created.error();
  return std::unique_ptr<Tray>(std::move(tray));
}

}  // namespace ostrel::host::platform
