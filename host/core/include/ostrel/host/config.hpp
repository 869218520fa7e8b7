#pragma once

// The host's built-in configuration. Everything is compiled in: there is no configuration file
// and no command-line option.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::host {

// Base64 of a two-line minisign public key text ("untrusted comment: minisign public key <id>"
// and the key line). The key was made from random bytes with no secret half kept anywhere, so no
// update can verify against it: the build setting OSTREL_UPDATER_PUBKEY (which defaults to this
// value) carries the real signing key.
inline constexpr std::string_view kUpdaterPubkeyPlaceholder =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgODA5RjM3NkQzMEI5MTAwQwpSV1FNRUxrd2JU"
    "ZWZnUEFVZHFYZVhDWWRYMlZhUFdCaTRsNWp5YmpvbzlRdTZ3U0ZQVFlOa0pGdQo=";

inline constexpr std::string_view kUpdaterEndpointPath = "/api/desktop-updates/latest.json";

struct Identity {
  std::string product_name;  // also the window title and the tray tooltip
  std::string version;       // what update checks compare against
  std::string identifier;    // names the configuration and cache directories
  std::vector<std::string> bundle_icons;
  // The first PNG of bundle_icons; shown as the window and tray icon.
  std::string default_window_icon;
};

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };

struct WindowConfig {
  std::string label;
  std::string url;  // path inside the embedded client
  std::string title;
  double width = 0;  // inner size, logical pixels
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;  // no position: the system places the window
  std::optional<double> y;
  bool center = false;
  bool decorations = true;
  bool shadow = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  bool private_browsing = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  // Off: the host takes no file drops, so drops reach the page as ordinary drag events.
  bool file_drop = false;
  bool link_previews = true;
  // Unset: the system default.
  std::optional<Theme> theme;
  std::optional<TitleBarStyle> title_bar_style;
  std::optional<bool> devtools;
};

struct ServiceSettings {
  std::vector<std::string> deep_link_schemes;
  bool shell_open = false;
  std::vector<std::string> updater_endpoints;
  std::string updater_pubkey;
};

struct Config {
  Identity identity;
  std::vector<WindowConfig> windows;
  ServiceSettings services;
  std::string service_origin;  // no trailing `/`
};

// The origin compiled in through OSTREL_SERVICE_ORIGIN, trailing `/` removed.
std::string compiled_service_origin();

// The configuration for a given service origin (trailing `/` removed); builtin_config() uses the
// compiled-in origin.
Config make_config(std::string_view service_origin);
Config builtin_config();

}  // namespace ostrel::host
