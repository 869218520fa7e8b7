#pragma once

// What a page may ask for when it opens a window of its own (`webview|create_webview_window`):
// the options are read onto the configured window, and the label and the page are checked, so a
// page can neither take the `main` window's label nor open anything but a page of the
// application.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <ostrel/host/config.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

// Labels of windows that pages open: `window-` followed by 1 to 64 of `A-Z a-z 0-9 _ -`.
bool is_page_window_label(std::string_view label);

struct PageWindowRequest {
  WindowConfig window;  // label, title, sizes and flags
  std::string url;      // on the private origin
};

// Reads `{label, url, title, width, height, minWidth, minHeight, center, decorations, resizable,
// visible, focus, fullscreen, maximized, parent, ...}` over `base` (the configured window).
// `url` is a path of the embedded client (default `/`) or a URL on the private origin; anything
// else is refused. `parent` and options the host does not know are ignored: a page's window is an
// independent host window.
Result<PageWindowRequest> read_page_window_options(const nlohmann::json& options,
                                                   const WindowConfig& base);

}  // namespace ostrel::host
