/*
 * Covers how window placement survives a restart: saving and loading the state file, deciding
 * whether a saved position still lies on a monitor, and updating the state as a window moves. The
 * file tests work in a temporary folder made for each test; the placement tests use plain values.
 * The last group checks where the configuration and cache folders lie by changing environment
 * variables and putting them back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <ostrel/host/window_state.hpp>

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

class WindowStateFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "ostrel-window-state-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, which
    // afterwards holds the real path.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    // The `config` folder is not created here, so the round trip test also shows that saving
    // creates missing parent folders.
    file_ = dir_ / "config" / std::string(kWindowStateFileName);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(std::string_view text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }

  fs::path dir_;
  fs::path file_;
};

// In order: width, height, x, y, prev_x, prev_y, maximized, visible, decorated, fullscreen. The
// negative x stands for a monitor to the left of the main one.
constexpr WindowState kMain{1440, 900, -1200, 40, -1200, 40, false, true, false, false};

TEST_F(WindowStateFile, RoundTripKeepsEveryWindowAndField) {
  WindowStates states;
  states["main"] = kMain;
  // The four coordinates differ, so swapping any two of them on the way to or from the file would
  // show.
  states["window-1-1712345678901"] = WindowState{800, 600, 10, 20, 30, 40, true, false, true, true};
  ASSERT_TRUE(save_window_states(file_, states).ok());

  const LoadedWindowStates loaded = load_window_states(file_);
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(loaded.states, states);

  // Saving again replaces the file and leaves no temporary file behind.
  states.erase("main");
  ASSERT_TRUE(save_window_states(file_, states).ok());
  EXPECT_EQ(load_window_states(file_).states, states);
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(WindowStateFile, MissingFileIsAnEmptyStartWithoutWarning) {
  const LoadedWindowStates loaded = load_window_states(file_);
  EXPECT_TRUE(loaded.states.empty());
  EXPECT_TRUE(loaded.warnings.empty());
}

TEST_F(WindowStateFile, CorruptFileIsAnEmptyStartWithAWarning) {
  // Truncated text, an empty file and valid JSON that isn't an object are treated alike: one
  // warning for the whole file, and no states.
  for (const std::string_view text : {"{\"main\": {\"width\": 12", "", "[1, 2]", "null"}) {
    write(text);
    const LoadedWindowStates loaded = load_window_states(file_);
    EXPECT_TRUE(loaded.states.empty()) << text;
    EXPECT_EQ(loaded.warnings.size(), 1U) << text;
  }
}

TEST_F(WindowStateFile, EntriesWithWrongTypesAreSkippedOthersKept) {
  // Only "main" is valid. The others have, in turn, a string width, a number for a boolean, a
  // negative width, an x above the 32-bit maximum of 2147483647, no prev_y, and an array in place
  // of an object.
  write(R"({
    "main": {"width": 1440, "height": 900, "x": -1200, "y": 40, "prev_x": -1200, "prev_y": 40,
             "maximized": false, "visible": true, "decorated": false, "fullscreen": false},
    "window-1": {"width": "800", "height": 600, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
                 "maximized": false, "visible": true, "decorated": false, "fullscreen": false},
    "window-2": {"width": 800, "height": 600, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
                 "maximized": 0, "visible": true, "decorated": false, "fullscreen": false},
    "window-3": {"width": -5, "height": 600, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
                 "maximized": false, "visible": true, "decorated": false, "fullscreen": false},
    "window-4": {"width": 800, "height": 600, "x": 3000000000, "y": 0, "prev_x": 0, "prev_y": 0,
                 "maximized": false, "visible": true, "decorated": false, "fullscreen": false},
    "window-5": {"width": 800, "height": 600, "x": 0, "y": 0, "prev_x": 0,
                 "maximized": false, "visible": true, "decorated": false, "fullscreen": false},
    "window-6": [1, 2, 3]
  })");
  const LoadedWindowStates loaded = load_window_states(file_);
  ASSERT_EQ(loaded.states.size(), 1U);
  EXPECT_EQ(loaded.states.at("main"), kMain);
  // One warning for each of the six skipped entries.
  EXPECT_EQ(loaded.warnings.size(), 6U);
}

TEST_F(WindowStateFile, SaveReportsAnUnwritableLocation) {
  // Creates the state file itself, so that the path used next runs through a regular file.
  write("{}");
  // The file's parent is a file, not a directory.
  EXPECT_FALSE(save_window_states(file_ / "nested.json", {{"main", kMain}}).ok());
}

TEST(WindowPosition, OnMonitorsWhenSomePartOverlaps) {
  // Side by side: the first spans x from 0 up to 1920, the second from 1920 up to 4480, and edges
  // that merely meet do not count as overlap.
  const MonitorRect monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
  // A normal 1200x800 window whose current and previous positions agree. At x = -1100 its right
  // edge is at 100, still on screen; at -1200 it is at 0, which is not.
  const auto at = [](std::int32_t x, std::int32_t y) {
    WindowState s{1200, 800, x, y, x, y, false, true, false, false};
    return s;
  };
  EXPECT_TRUE(position_on_monitors(at(100, 100), monitors));
  EXPECT_TRUE(position_on_monitors(at(3000, 200), monitors));    // second monitor
  EXPECT_TRUE(position_on_monitors(at(-1100, 100), monitors));   // partly off the left edge
  EXPECT_FALSE(position_on_monitors(at(-1200, 100), monitors));  // touches the edge only
  EXPECT_FALSE(position_on_monitors(at(4480, 0), monitors));
  EXPECT_FALSE(position_on_monitors(at(100, 1440), monitors));
  EXPECT_FALSE(position_on_monitors(at(100, 100), {}));

  // Maximized on a monitor that is still there, but its normal place was on one that is gone.
  WindowState maximized = at(0, 0);
  maximized.maximized = true;
  // The normal place spans x from -3000 to -1800, off both monitors. The answer is no although the
  // current position, 0,0, is on the first one, so the previous position decides for a maximized
  // window.
  maximized.prev_x = -3000;
  EXPECT_FALSE(position_on_monitors(maximized, monitors));
}

TEST(RecordGeometry, FollowsTheWindowButNotWhileMinimized) {
  WindowState state = kMain;
  // The last argument says the window is minimized. The far-off position and tiny size reported
  // then must not overwrite the stored ones.
  record_geometry(state, Geometry{-32000, -32000, 160, 28, false, false, true, false}, true);
  EXPECT_EQ(state, kMain);

  // In the normal state the new position goes into both x, y and prev_x, prev_y.
  record_geometry(state, Geometry{100, 50, 1000, 700, false, false, true, false}, false);
  EXPECT_EQ(state, (WindowState{1000, 700, 100, 50, 100, 50, false, true, false, false}));
}

TEST(RecordGeometry, AHiddenWindowKeepsWhereItStood) {
  WindowState state{1000, 700, 100, 50, 100, 50, false, true, false, false};
  // The position reported for a hidden window, 0,0, is ignored; only the visible flag changes.
  record_geometry(state, Geometry{0, 0, 1000, 700, false, false, false, false}, false);
  EXPECT_EQ(state, (WindowState{1000, 700, 100, 50, 100, 50, false, false, false, false}));
}

TEST(RecordGeometry, MaximizingKeepsTheNormalSizeAndPosition) {
  WindowState state{1000, 700, 100, 50, 100, 50, false, true, false, false};
  // While maximized, x and y follow the window, but the size and prev_x, prev_y keep the normal
  // values needed to restore it: 1000x700 at 100,50.
  record_geometry(state, Geometry{0, 0, 1920, 1050, true, false, true, false}, false);
  EXPECT_EQ(state, (WindowState{1000, 700, 0, 0, 100, 50, true, true, false, false}));
  // Fullscreen follows the same rule, even when entered straight from maximized.
  record_geometry(state, Geometry{0, 0, 1920, 1080, false, true, true, false}, false);
  EXPECT_EQ(state, (WindowState{1000, 700, 0, 0, 100, 50, false, true, false, true}));
}

// The environment belongs to the whole process, so each variable's old value is put back after the
// test.
class XdgDirs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied because later setenv calls may invalidate the pointer. An unset
      // variable is kept as nullopt, so that TearDown unsets it instead of leaving it empty.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(XdgDirs, UseTheXdgVariablesOrTheHomeFallbacks) {
  ::setenv("HOME", "/home/ann", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  ::setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
  EXPECT_EQ(config_dir_for("com.ostrel.app").value(), fs::path("/xdg/config/com.ostrel.app"));
  EXPECT_EQ(cache_dir_for("com.ostrel.app").value(), fs::path("/xdg/cache/com.ostrel.app"));

  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);  // relative values are ignored
  EXPECT_EQ(config_dir_for("com.ostrel.app").value(), fs::path("/home/ann/.config/com.ostrel.app"));
  EXPECT_EQ(cache_dir_for("com.ostrel.app").value(), fs::path("/home/ann/.cache/com.ostrel.app"));

  // The id becomes a folder name under the base folder: "../escape" would climb out of it, and an
  // empty id would name the base folder itself.
  EXPECT_FALSE(config_dir_for("../escape").ok());
  EXPECT_FALSE(config_dir_for("").ok());
}

}  // namespace
}  // namespace ostrel::host
