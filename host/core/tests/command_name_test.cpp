/*
 * Checks the parser for names of the form `plugin:service|command`. Accepted names are also
 * formatted again and must give back the same text. The refused ones cover missing parts, a second
 * separator, wrong case, spaces, line breaks and path characters.
 */
#include <gtest/gtest.h>

#include <ostrel/host/command_name.hpp>

namespace ostrel::host {
namespace {

TEST(CommandName, ParsesServiceAndCommand) {
  const std::pair<std::string_view, CommandName> good[] = {
      {"plugin:window|hide", {"window", "hide"}},
      {"plugin:window-state|save_window_state", {"window-state", "save_window_state"}},
      {"plugin:deep-link|get_current", {"deep-link", "get_current"}},
  };
  for (const auto& [text, expected] : good) {
    auto parsed = parse_command_name(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(parsed->service, expected.service);
    EXPECT_EQ(parsed->command, expected.command);
    EXPECT_EQ(format_command_name(parsed->service, parsed->command), text);
  }
}

TEST(CommandName, RefusesEverythingElse) {
  for (const std::string_view text :
       {"", "plugin:", "plugin:|", "plugin:window|", "plugin:|hide", "window|hide",
        "Plugin:window|hide", "plugin:window", "plugin:window|hide|x", "plugin:win dow|hide",
        "plugin:window|hide ", " plugin:window|hide", "plugin:window|hi\nde",
        "plugin:window/..|hide"}) {
    EXPECT_FALSE(parse_command_name(text).ok()) << text;
  }
  // The length is given because the text holds a zero byte: 18 characters of a valid name, the
  // zero and an `x` make 20. Measured as a C string it would stop at 18 and be accepted.
  EXPECT_FALSE(parse_command_name(std::string_view("plugin:window|hide\0x", 20)).ok());
}

}  // namespace
}  // namespace ostrel::host
