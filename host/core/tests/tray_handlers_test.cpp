#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <ostrel/host/tray_handlers.hpp>

namespace ostrel::host {
namespace {

// Records every window operation; operations named in `failing` fail.
class RecordingActions final : public TrayActions {
 public:
  bool has_main = true;
  std::set<std::string, std::less<>> failing;
  std::vector<std::string> calls;

  bool has_window(std::string_view label) const override {
    return has_main && label == kTrayWindowLabel;
  }
  Result<void> show(std::string_view label) override { return record("show", label); }
  Result<void> focus(std::string_view label) override { return record("focus", label); }
  Result<void> hide(std::string_view label) override { return record("hide", label); }
  void exit(int status) override { calls.push_back("exit " + std::to_string(status)); }

 private:
  Result<void> record(std::string_view operation, std::string_view label) {
    calls.push_back(std::string(operation) + " " + std::string(label));
    if (failing.contains(operation)) return make_error("window is going away");
    return {};
  }
};

using Calls = std::vector<std::string>;
const Calls kShowAndFocus = {"show main", "focus main"};

TEST(TrayMenu, ActsOnTheKnownItemsOnly) {
  const std::pair<std::string_view, Calls> cases[] = {
      {"show", kShowAndFocus},
      {"hide", {"hide main"}},
      {"quit", {"exit 0"}},
      {"Show", {}},
      {"show ", {}},
      {"Show Ostrel", {}},
      {"", {}},
  };
  for (const auto& [item, expected] : cases) {
    RecordingActions actions;
    handle_tray_menu(actions, item);
    EXPECT_EQ(actions.calls, expected) << "item '" << item << "'";
  }
}

TEST(TrayMenu, WithoutMainOnlyQuitActs) {
  const std::pair<std::string_view, Calls> cases[] = {
      {"show", {}},
      {"hide", {}},
      {"quit", {"exit 0"}},
  };
  for (const auto& [item, expected] : cases) {
    RecordingActions actions;
    actions.has_main = false;
    handle_tray_menu(actions, item);
    EXPECT_EQ(actions.calls, expected) << item;
  }
}

TEST(TrayMenu, AFailedShowStillFocuses) {
  RecordingActions actions;
  actions.failing = {"show", "focus"};
  handle_tray_menu(actions, "show");
  EXPECT_EQ(actions.calls, kShowAndFocus);
}

TEST(TrayIcon, OnlyTheReleaseOfALeftClickShowsMain) {
  struct Case {
    const char* name;
    TrayEvent event;
    Calls expected;
  };
  const Case cases[] = {
      {"left release", TrayClick{MouseButton::left, ButtonState::up}, kShowAndFocus},
      {"left press", TrayClick{MouseButton::left, ButtonState::down}, {}},
      {"right release", TrayClick{MouseButton::right, ButtonState::up}, {}},
      {"right press", TrayClick{MouseButton::right, ButtonState::down}, {}},
      {"middle release", TrayClick{MouseButton::middle, ButtonState::up}, {}},
      {"middle press", TrayClick{MouseButton::middle, ButtonState::down}, {}},
      {"left double click", TrayDoubleClick{MouseButton::left}, {}},
      {"right double click", TrayDoubleClick{MouseButton::right}, {}},
      {"enter", TrayEnter{}, {}},
      {"move", TrayMove{}, {}},
      {"leave", TrayLeave{}, {}},
  };
  for (const auto& c : cases) {
    RecordingActions actions;
    handle_tray_icon(actions, c.event);
    EXPECT_EQ(actions.calls, c.expected) << c.name;
  }
}

TEST(TrayIcon, ADoubleClickShowsOncePerReleaseAndNeverHides) {
  RecordingActions actions;
  const TrayEvent sequence[] = {
      TrayClick{MouseButton::left, ButtonState::down},
      TrayClick{MouseButton::left, ButtonState::up},
      TrayClick{MouseButton::left, ButtonState::down},
      TrayClick{MouseButton::left, ButtonState::up},
      TrayDoubleClick{MouseButton::left},
  };
  for (const auto& event : sequence) handle_tray_icon(actions, event);
  EXPECT_EQ(actions.calls, (Calls{"show main", "focus main", "show main", "focus main"}));
}

TEST(TrayIcon, ALeftReleaseWithoutMainOrWithFailuresIsHarmless) {
  RecordingActions gone;
  gone.has_main = false;
  handle_tray_icon(gone, TrayClick{MouseButton::left, ButtonState::up});
  EXPECT_TRUE(gone.calls.empty());

  RecordingActions failing;
  failing.failing = {"show"};
  handle_tray_icon(failing, TrayClick{MouseButton::left, ButtonState::up});
  EXPECT_EQ(failing.calls, kShowAndFocus);
}

}  // namespace
}  // namespace ostrel::host
