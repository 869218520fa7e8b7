#pragma once

// The `.window-state.json` file: each window's geometry and state, keyed by window label, so the
// next start reopens windows where the user left them.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host {

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

struct WindowState {
  std::uint32_t width = 0;  // inner size, physical pixels
  std::uint32_t height = 0;
  std::int32_t x = 0;  // outer position
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // outer position before maximizing
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = false;
  bool fullscreen = false;

  friend bool operator==(const WindowState&, const WindowState&) = default;
};

using WindowStates = std::map<std::string, WindowState, std::less<>>;

struct LoadedWindowStates {
  WindowStates states;
  // Problems worth a log line (unreadable file, corrupt JSON, skipped entries). A missing file is
  // the normal first start and gives none.
  std::vector<std::string> warnings;
};

// Never fails: whatever cannot be read is left out and reported in `warnings`.
LoadedWindowStates load_window_states(const std::filesystem::path& file);

// Writes a temporary file beside `file`, syncs it and renames it over `file`, so a crash leaves
// either the old or the new file, never a torn one. Creates the directory when missing.
Result<void> save_window_states(const std::filesystem::path& file, const WindowStates& states);

struct MonitorRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// True when the window's rectangle (outer position, inner size) overlaps some monitor by a
// non-empty area, both where it is now (x, y) and where it goes when un-maximized
// (prev_x, prev_y). A window that is partly off-screen is restored as the user left it; one whose
// monitor is gone is not.
bool position_on_monitors(const WindowState& state, std::span<const MonitorRect> monitors);

// What the platform layer observes after a move, resize or close request.
struct Geometry {
  std::int32_t x = 0;  // outer position
  std::int32_t y = 0;
  std::uint32_t width = 0;  // inner size, physical pixels
  std::uint32_t height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorated = false;
};

// Nothing changes while the window is minimized, and only `visible` while it is hidden (the
// geometry reported then is meaningless).
// While maximized or full screen only the position and the flags follow the window: the size and
// prev_x/prev_y keep the normal geometry, which is what un-maximizing returns to.
void record_geometry(WindowState& state, const Geometry& observed, bool minimized);

// `$XDG_CONFIG_HOME/<identifier>` (or `~/.config/<identifier>`), and the same under
// `$XDG_CACHE_HOME` / `~/.cache`. A relative XDG variable is ignored, as the XDG rules say.
// Errors when no home directory is known or the identifier is not a plain file name.
Result<std::filesystem::path> config_dir_for(std::string_view identifier);
Result<std::filesystem::path> cache_dir_for(std::string_view identifier);

}  // namespace ostrel::host
