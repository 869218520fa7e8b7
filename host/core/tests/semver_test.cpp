#include <gtest/gtest.h>

#include <ostrel/host/semver.hpp>

namespace ostrel::host {
namespace {

struct OrderCase {
  const char* lower;
  const char* higher;
};

// Each pair is strictly ordered; the order must hold both ways round.
TEST(SemanticVersion, OrdersAsSemanticVersioningDoes) {
  const OrderCase cases[] = {
      {"0.2.12", "0.2.13"},
      {"0.2.12", "v0.2.13"},
      {"0.2.9", "0.2.10"},  // numbers, not text
      {"0.9.99", "0.10.0"},
      {"1.99.99", "2.0.0"},
      {"1.0.0-alpha", "1.0.0"},  // a pre-release is below its release
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},  // numbers below words
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta", "1.0.0-beta.2"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-beta.11", "1.0.0-rc.1"},
      {"1.0.0-rc.1", "1.0.0"},
      {"0.2.12", "0.2.13-rc.1"},
      {"18446744073709551614.0.0", "18446744073709551615.0.0"},
  };
  for (const auto& c : cases) {
    auto lower = parse_semantic_version(c.lower);
    auto higher = parse_semantic_version(c.higher);
    ASSERT_TRUE(lower.ok()) << c.lower << ": " << lower.error().message;
    ASSERT_TRUE(higher.ok()) << c.higher << ": " << higher.error().message;
    EXPECT_TRUE(compare_versions(*lower, *higher) < 0) << c.lower << " < " << c.higher;
    EXPECT_TRUE(compare_versions(*higher, *lower) > 0) << c.higher << " > " << c.lower;
  }
}

TEST(SemanticVersion, LeadingVsAndBuildMetadataDoNotChangeTheVersion) {
  const char* same[] = {"0.2.12", "v0.2.12", "vv0.2.12", "0.2.12+build.7", "v0.2.12+sha.abc"};
  auto reference = parse_semantic_version("0.2.12");
  ASSERT_TRUE(reference.ok());
  for (const char* text : same) {
    auto version = parse_semantic_version(text);
    ASSERT_TRUE(version.ok()) << text;
    EXPECT_TRUE(compare_versions(*version, *reference) == 0) << text;
  }
  EXPECT_EQ(parse_semantic_version("v1.2.3-rc.1+b5")->text(), "1.2.3-rc.1+b5");
}

TEST(SemanticVersion, RefusesWhatIsNotAVersion) {
  const char* bad[] = {"",       "v",      "1",      "1.2",         "1.2.3.4",
                       "01.2.3", "1.2.x",  "1.2.3-", "1.2.3-rc..1", "1.2.3-01",
                       "1.2.3+", " 1.2.3", "V1.2.3", "1.2.3-r$",    "99999999999999999999.0.0"};
  for (const char* text : bad) {
    EXPECT_FALSE(parse_semantic_version(text).ok()) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace ostrel::host
