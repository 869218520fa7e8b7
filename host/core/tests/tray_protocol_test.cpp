#include <gtest/gtest.h>

#include <ostrel/host/tray_protocol.hpp>

namespace ostrel::host {
namespace {

TEST(TrayProtocol, FollowsWhatTheDesktopOffers) {
  struct Case {
    const char* desktop;
    TrayDesktop offers;
    TrayProtocol expected;
  };
  const Case cases[] = {
      {"Plasma on X11", {true, true}, TrayProtocol::status_notifier},
      {"Wayland with a StatusNotifier tray", {true, false}, TrayProtocol::status_notifier},
      {"X11 with an XEmbed tray only", {false, true}, TrayProtocol::xembed},
      {"Wayland without any tray yet", {false, false}, TrayProtocol::status_notifier},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_tray_protocol(c.offers), c.expected) << c.desktop;
  }
}

}  // namespace
}  // namespace ostrel::host
