/*
 * Checks how links of the custom scheme are told apart from other program arguments. One test
 * judges single arguments against a table, the other passes a whole argument list through the
 * filter.
 */
#include <gtest/gtest.h>

#include <ostrel/host/deep_link_arguments.hpp>

namespace ostrel::host {
namespace {

TEST(DeepLinkArguments, TellsLinksFromOtherArguments) {
  // The lower-case prefix with both slashes must start the argument, so a space, dashes or
  // capitals before or in it give false.
  const std::pair<std::string_view, bool> cases[] = {
      {"ostrel://", true},
      {"ostrel://x/dashboard", true},
      {"ostrel://oauth-callback?token=abc", true},
      {"ostrel:/", false},
      {"ostrel:", false},
      {"ostrel:/x/dashboard", false},
      {"OSTREL://x/dashboard", false},
      {" ostrel://x", false},
      {"https://ostrel.example/x", false},
      {"--ostrel://x", false},
      {"", false},
  };
  for (const auto& [argument, link] : cases) {
    EXPECT_EQ(is_deep_link_argument(argument), link) << argument;
  }
}

TEST(DeepLinkArguments, KeepsEveryLinkInOrderAndDropsTheRest) {
  // The repeated link must come out twice, since duplicates are not merged.
  const std::vector<std::string> arguments = {"/usr/bin/ostrel", "ostrel://x/b", "--verbose",
                                              "ostrel:/",        "ostrel://",    "ostrel://x/b"};
  EXPECT_EQ(deep_link_arguments(arguments),
            (std::vector<std::string>{"ostrel://x/b", "ostrel://", "ostrel://x/b"}));
  EXPECT_TRUE(deep_link_arguments({"/usr/bin/ostrel"}).empty());
}

}  // namespace
}  // namespace ostrel::host
