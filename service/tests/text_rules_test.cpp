#include <gtest/gtest.h>

#include "core/text.hpp"

namespace ostrel::service {
namespace {

struct LengthCase {
  std::string value;
  std::size_t least;
  std::size_t most;
  std::optional<std::string_view> expected;
};

// Lengths are counted in characters, so a name in another script is not refused for its bytes.
TEST(TextRules, LengthProblemCountsCharactersNotBytes) {
  const std::vector<LengthCase> cases = {
      {"", 2, 5, "short"},
      {"a", 2, 5, "short"},
      {"ab", 2, 5, std::nullopt},
      {"abcde", 2, 5, std::nullopt},
      {"abcdef", 2, 5, "long"},
      {"Überé", 2, 5, std::nullopt},  // seven bytes, five characters
      {"渋谷建設株式会社", 0, 8, std::nullopt},
      {"渋谷建設株式会社x", 0, 8, "long"},
  };
  for (const auto& [value, least, most, expected] : cases) {
    EXPECT_EQ(length_problem(value, most, "long", least, "short"), expected) << value;
  }
}

TEST(TextRules, BusinessNumbersCompareWithoutSpacesDashesAndDots) {
  EXPECT_EQ(cleaned_business_number(" 51 824-753.556 "), "51824753556");
  EXPECT_EQ(cleaned_business_number(""), "");
}

}  // namespace
}  // namespace ostrel::service
