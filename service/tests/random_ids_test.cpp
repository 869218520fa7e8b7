#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "core/random_ids.hpp"

namespace ostrel::service {
namespace {

// Generated passwords are handed to people who then sign in through a form that enforces the
// password rule, so every one of them must pass it.
TEST(RandomPassword, AlwaysMeetsThePasswordRule) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string password = random_password();
    const auto has = [&](auto test) {
      return std::any_of(password.begin(), password.end(),
                         [&](char c) { return test(static_cast<unsigned char>(c)); });
    };
    EXPECT_GE(password.size(), 8u);
    EXPECT_TRUE(has([](unsigned char c) { return std::isupper(c); })) << password;
    EXPECT_TRUE(has([](unsigned char c) { return std::islower(c); })) << password;
    EXPECT_TRUE(has([](unsigned char c) { return std::isdigit(c); })) << password;
    EXPECT_TRUE(has([](unsigned char c) { return !std::isalnum(c); })) << password;
    seen.insert(password);
  }
  EXPECT_EQ(seen.size(), 500u);
}

}  // namespace
}  // namespace ostrel::service
