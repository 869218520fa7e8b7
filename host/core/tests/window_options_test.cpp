/*
 * Checks what a page may ask for when it opens a window: is_page_window_label limits the labels,
 * and read_page_window_options turns the JSON options into a window configuration and a full
 * address, or an error. The built-in main window's configuration is passed in with each request.
 */
#include <gtest/gtest.h>

#include <ostrel/host/window_options.hpp>

namespace ostrel::host {
namespace {

using nlohmann::json;

// Held as a copy, so it doesn't depend on how long the configuration it came from lives; front()
// needs that list to be non-empty.
const WindowConfig kMain = builtin_config().windows.front();

TEST(PageWindowLabelTest, OnlyWindowLabelsAPageMayUse) {
  for (const char* label : {"window-1-1712345678901", "window-1712345678901", "window-a_b"}) {
    EXPECT_TRUE(is_page_window_label(label)) << label;
  }
  // These fail on the missing prefix, an empty rest, letter case, or characters such as "/", a
  // space and the two UTF-8 bytes of an accented letter.
  for (const char* label : {"main", "window-", "Window-1", "window-1/../main", "window-a b",
                            "window-\xc3\xa9", "settings", ""}) {
    EXPECT_FALSE(is_page_window_label(label)) << label;
  }
  // The rest of the label is limited in length; 65 characters is too long.
  EXPECT_FALSE(is_page_window_label("window-" + std::string(65, 'a')));
}

TEST(PageWindowOptionsTest, ReadsTheClientsNewWindowOptions) {
  const json options = {{"label", "window-2-1712345678901"},
                        {"url", "/"},
                        {"title", "Ostrel"},
                        {"width", 1200},
                        {"height", 800},
                        {"minWidth", 800},
                        {"minHeight", 600},
                        {"center", true},
                        {"decorations", false},
                        {"shadow", true},
                        {"parent", "main"}};
  auto request = read_page_window_options(options, kMain);
  ASSERT_TRUE(request.ok()) << request.error().message;
  EXPECT_EQ(request->url, "ostrel-app://localhost/");
  EXPECT_EQ(request->window.label, "window-2-1712345678901");
  EXPECT_EQ(request->window.width, 1200);
  EXPECT_EQ(request->window.min_width, 800);
  EXPECT_TRUE(request->window.center);
  EXPECT_FALSE(request->window.decorations);
}

TEST(PageWindowOptionsTest, PathsBecomePagesOfTheApplication) {
  // A null url opens the root page, and a path without a leading slash gains one. A full address
  // within the application passes through unchanged.
  const struct {
    json url;
    const char* page;
  } cases[] = {{nullptr, "ostrel-app://localhost/"},
               {"projects/7?tab=1", "ostrel-app://localhost/projects/7?tab=1"},
               {"/dashboard", "ostrel-app://localhost/dashboard"},
               {"ostrel-app://localhost/x", "ostrel-app://localhost/x"}};
  for (const auto& c : cases) {
    auto request = read_page_window_options({{"label", "window-1"}, {"url", c.url}}, kMain);
    ASSERT_TRUE(request.ok()) << c.url.dump() << ": " << request.error().message;
    EXPECT_EQ(request->url, c.page);
  }
}

TEST(PageWindowOptionsTest, RefusesWhatAPageMustNotOpen) {
  const json cases[] = {
      {{"label", "main"}},
      {{"label", "window-1"}, {"url", "https://evil.example/"}},
      {{"label", "window-1"}, {"url", "//evil.example/x"}},
      {{"label", "window-1"}, {"url", "javascript:alert(1)"}},
      {{"label", "window-1"}, {"url", "ostrel-app://localhost.evil.example/"}},
      {{"label", "window-1"}, {"width", -5}},
      {{"label", "window-1"}, {"decorations", "no"}},
      {{"url", "/"}},
  };
  for (const auto& options : cases) {
    EXPECT_FALSE(read_page_window_options(options, kMain).ok()) << options.dump();
  }
}

}  // namespace
}  // namespace ostrel::host
