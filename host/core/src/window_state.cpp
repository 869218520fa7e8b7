/*
 * Keeps the position, size and flags of windows between runs in one JSON file, keyed by window
 * label, and finds the per-user directories for configuration and cache. Loading tolerates damage:
 * a bad file or entry becomes a warning, and the remaining windows still load. While the program
 * runs, observed geometry is folded into a state so that the normal size and place survive
 * maximizing, hiding and minimizing. A saved position can be tested against the current monitors
 * before it is used.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>
#include <ostrel/host/window_state.hpp>

#include "atomic_file.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::optional<std::uint32_t> as_u32(const json& v) {
  // The JSON parser stores a non-negative integer as unsigned, so this turns away -1 as well as
  // 800.0.
  if (!v.is_number_unsigned()) {
    return std::nullopt;
  }
  const auto n = v.get<std::uint64_t>();
  if (n > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

std::optional<std::int32_t> as_i32(const json& v) {
  // The unsigned case must come first: is_number_integer is also true for unsigned values, and
  // reading a huge one as a signed 64-bit number could wrap it into the accepted range.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(n);
  }
  return std::nullopt;
}

std::optional<bool> as_bool(const json& v) {
  return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt;
}

// Names the first field that is missing or of the wrong type.
Result<WindowState> parse_entry(const json& entry) {
  if (!entry.is_object()) {
    return make_error("not an object");
  }
  WindowState state;
  // This null value stands in for an absent field. It fails each of the conversions, so absent and
  // mistyped fields share one error. It must outlive the lambda's calls, which return a reference
  // to it.
  const json missing;
  const auto field = [&entry, &missing](const char* name) -> const json& {
    const auto it = entry.find(name);
    return it == entry.end() ? missing : *it;
  };
  const auto bad = [](const char* name) {
    return make_error(std::string("bad field '") + name + "'");
  };

  struct U32Field {
    const char* name;
    std::uint32_t WindowState::*member;
  };
  struct I32Field {
    const char* name;
    std::int32_t WindowState::*member;
  };
  struct BoolField {
    const char* name;
    bool WindowState::*member;
  };
  // Each table pairs a JSON name with the member it fills. One bad field rejects the whole entry,
  // so a caller never gets a half-filled state.
  for (const U32Field f :
       {U32Field{"width", &WindowState::width}, U32Field{"height", &WindowState::height}}) {
    const auto v = as_u32(field(f.name));
    if (!v) return bad(f.name);
    state.*f.member = *v;
  }
  for (const I32Field f :
       {I32Field{"x", &WindowState::x}, I32Field{"y", &WindowState::y},
        I32Field{"prev_x", &WindowState::prev_x}, I32Field{"prev_y", &WindowState::prev_y}}) {
    const auto v = as_i32(field(f.name));
    if (!v) return bad(f.name);
    state.*f.member = *v;
  }
  for (const BoolField f : {BoolField{"maximized", &WindowState::maximized},
                            BoolField{"visible", &WindowState::visible},
                            BoolField{"decorated", &WindowState::decorated},
                            BoolField{"fullscreen", &WindowState::fullscreen}}) {
    const auto v = as_bool(field(f.name));
    if (!v) return bad(f.name);
    state.*f.member = *v;
  }
  return state;
}

// The names must match those in parse_entry, which requires all ten; a name changed on one side
// only makes every saved entry unreadable at the next load.
json to_json(const WindowState& s) {
  return json{{"width", s.width},
              {"height", s.height},
              {"x", s.x},
              {"y", s.y},
              {"prev_x", s.prev_x},
              {"prev_y", s.prev_y},
              {"maximized", s.maximized},
              {"visible", s.visible},
              {"decorated", s.decorated},
              {"fullscreen", s.fullscreen}};
}

bool rect_on_monitors(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                      std::span<const MonitorRect> monitors) {
  // A zero or negative side is tested as one pixel, since an empty rectangle could not overlap
  // anything.
  width = std::max<std::int64_t>(width, 1);
  height = std::max<std::int64_t>(height, 1);
  return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorRect& m) {
    // The sums use 64 bits because a saved `x` near the 32-bit limit plus a width would overflow.
    // On a monitor from 0 to 1920, a window at x 1900 with width 800 spans 1900 to 1920 and counts
    // as visible; at x 1920 it only touches the edge and does not. With no monitors the answer is
    // false.
    const std::int64_t left = std::max<std::int64_t>(x, m.x);
    const std::int64_t right = std::min<std::int64_t>(x + width, std::int64_t{m.x} + m.width);
    const std::int64_t top = std::max<std::int64_t>(y, m.y);
    const std::int64_t bottom = std::min<std::int64_t>(y + height, std::int64_t{m.y} + m.height);
    return right > left && bottom > top;
  });
}

Result<fs::path> xdg_dir_for(const char* variable, const char* fallback,
                             std::string_view identifier) {
  // The identifier must add exactly one directory level. With a slash, or as `..`, it could lead
  // out of the base directory, and an absolute one would replace the base entirely.
  if (identifier.empty() || identifier == "." || identifier == ".." ||
      identifier.find('/') != std::string_view::npos ||
      identifier.find('\0') != std::string_view::npos) {
    return make_error("not a plain directory name: " + std::string(identifier));
  }
  // A relative value is ignored as if the variable were unset. With no usable variable, home
  // `/home/user` and fallback `.config`, the identifier `demo` gives `/home/user/.config/demo`.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return fs::path(value) / identifier;
  }
  const char* home = std::getenv("HOME");
  std::string home_dir = (home != nullptr && home[0] == '/') ? home : "";
  if (home_dir.empty()) {
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    // getpwuid_r returns 0 even when the user has no entry, which shows only in `found` being
    // null. `pw_dir` points into `buffer`, so it is copied into `home_dir` before the buffer goes
    // away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
      home_dir = found->pw_dir;
    }
  }
  if (home_dir.empty()) {
    return make_error(std::string("no home directory and no absolute $") + variable);
  }
  return fs::path(home_dir) / fallback / identifier;
}

}  // namespace

LoadedWindowStates load_window_states(const fs::path& file) {
  LoadedWindowStates loaded;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // No file at all is the normal first start, so it gives an empty result without a warning. The
  // test comes before the look at `ec` to keep that case apart from real failures.
  if (status.type() == fs::file_type::not_found) {
    return loaded;
  }
  std::ifstream in(file, std::ios::binary);
  if (ec || !fs::is_regular_file(status) || !in) {
    loaded.warnings.push_back("window state file " + file.string() + " cannot be read");
    return loaded;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    loaded.warnings.push_back("window state file " + file.string() +
                              " is not a JSON object; starting without saved window state");
    return loaded;
  }
  for (const auto& [label, entry] : document.items()) {
    auto state = parse_entry(entry);
    if (!state) {
      loaded.warnings.push_back("window state of '" + label +
                                "' skipped: " + state.error().message);
      continue;
    }
    loaded.states.emplace(label, state.value());
  }
  return loaded;
}

Result<void> save_window_states(const fs::path& file, const WindowStates& states) {
  // Starting from an object makes an empty set save as `{}`; a default json value would be written
  // as `null`, which loading refuses. The file is built from `states` alone, so an entry that was
  // skipped on loading is gone after the next save unless it was recorded again.
  json document = json::object();
  for (const auto& [label, state] : states) {
    document[label] = to_json(state);
  }
  return write_file_atomically(file, document.dump(2) + "\n");
}

bool position_on_monitors(const WindowState& state, std::span<const MonitorRect> monitors) {
  // Both the current and the normal position must overlap a monitor, though not necessarily the
  // same one. Both are tested with the saved normal size.
  return rect_on_monitors(state.x, state.y, state.width, state.height, monitors) &&
         rect_on_monitors(state.prev_x, state.prev_y, state.width, state.height, monitors);
}

void record_geometry(WindowState& state, const Geometry& observed, bool minimized) {
  // The geometry reported for a minimized window is ignored entirely, so the state stays as last
  // recorded.
  if (minimized) {
    return;
  }
  // A hidden window reports a place it is not at (0, 0 once it is unmapped); keep where it stood
  // so showing it again, or the next start, puts it back there.
  if (!observed.visible) {
    state.visible = false;
    return;
  }
  state.maximized = observed.maximized;
  state.fullscreen = observed.fullscreen;
  state.visible = observed.visible;
  state.decorated = observed.decorated;
  state.x = observed.x;
  state.y = observed.y;
  // A maximized or fullscreen window updates `x` and `y` but not its normal size and place. A
  // window of 800 by 600 at 100, 50 that is maximized at 0, 0 keeps 800 by 600 and a previous
  // position of 100, 50, to which it can return.
  if (observed.maximized || observed.fullscreen) {
    return;
  }
  state.width = observed.width;
  state.height = observed.height;
  state.prev_x = observed.x;
  state.prev_y = observed.y;
}

Result<fs::path> config_dir_for(std::string_view identifier) {
  return xdg_dir_for("XDG_CONFIG_HOME", ".config", identifier);
}

Result<fs::path> cache_dir_for(std::string_view identifier) {
  return xdg_dir_for("XDG_CACHE_HOME", ".cache", identifier);
}

}  // namespace ostrel::host
