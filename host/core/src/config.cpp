/*
 * Builds the application's configuration from compiled-in values and one service origin. The
 * origin is normalised first, and the updater endpoint is then derived from it, so both name the
 * same server. builtin_config() is the same path with the origin chosen at build time.
 */
#include <ostrel/host/config.hpp>

#ifndef OSTREL_SERVICE_ORIGIN
// A build may define this itself; the value must be a string literal.
#define OSTREL_SERVICE_ORIGIN "https://localhost:8443"
#endif

namespace ostrel::host {
namespace {

// The build setting OSTREL_UPDATER_PUBKEY; without it, the placeholder.
#ifdef OSTREL_UPDATER_PUBKEY
constexpr std::string_view kBuiltUpdaterPubkey = OSTREL_UPDATER_PUBKEY;
#else
constexpr std::string_view kBuiltUpdaterPubkey = kUpdaterPubkeyPlaceholder;
#endif

// Removes every trailing slash, so "host//" becomes "host" and a lone "/" becomes empty.
std::string without_trailing_slashes(std::string_view origin) {
  while (origin.ends_with('/')) {
    origin.remove_suffix(1);
  }
  return std::string(origin);
}

// Every window starts from these values; the opening size of 1200 by 800 must not fall below the
// minimum of 800 by 600.
WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = "Ostrel";
  w.width = 1200;
  w.height = 800;
  w.min_width = 800;
  w.min_height = 600;
  w.center = false;
  // The client draws its own title bar and window buttons.
  w.decorations = false;
  w.shadow = true;
  w.resizable = true;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.visible = true;
  w.focus = true;
  w.focusable = true;
  w.fullscreen = false;
  w.maximized = false;
  w.transparent = false;
  w.always_on_top = false;
  w.always_on_bottom = false;
  w.visible_on_all_workspaces = false;
  w.content_protected = false;
  w.skip_taskbar = false;
  w.hidden_title = false;
  w.accept_first_mouse = false;
  w.private_browsing = false;
  w.zoom_hotkeys = false;
  w.browser_extensions = false;
  w.file_drop = false;
  w.link_previews = true;
  return w;
}

}  // namespace

std::string compiled_service_origin() { return without_trailing_slashes(OSTREL_SERVICE_ORIGIN); }

Config make_config(std::string_view service_origin) {
  Config config;
  // Must be set before the updater endpoint below, which reads it back.
  config.service_origin = without_trailing_slashes(service_origin);

  Identity& id = config.identity;
  id.product_name = "Ostrel";
  id.version = "0.2.12";
  id.identifier = "com.ostrel.app";
  id.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"};
  id.default_window_icon = "icons/32x32.png";

  config.windows.push_back(main_window());

  ServiceSettings& services = config.services;
  services.deep_link_schemes = {"ostrel"};
  services.shell_open = true;
  // The path is appended with no separator, so a slash left on the origin would end up inside the
  // endpoint.
  services.updater_endpoints = {config.service_origin + std::string(kUpdaterEndpointPath)};
  services.updater_pubkey = std::string(kBuiltUpdaterPubkey);
  return config;
}

Config builtin_config() { return make_config(compiled_service_origin()); }

}  // namespace ostrel::host
