/*
 * Checks the built-in configuration and the context assembled from it, with most of the attention
 * on the service origin. That one value feeds the update endpoint and the range of URLs the
 * permissions accept, so the tests change it and look at both. The update key is decoded with a
 * small local base64 reader to check its form.
 */
#include <gtest/gtest.h>

#include <ostrel/host/config.hpp>
#include <ostrel/host/generated_context.hpp>

namespace ostrel::host {
namespace {

// Collects 6 bits for each character and emits a byte whenever 8 or more are waiting. For `TW` the
// values 19 and 22 give 1238 in 12 bits; shifted right by the 4 left over, that is 77, the letter
// M. Decoding ends at the first `=`, and a character outside the alphabet yields a marker text
// that fails the checks below.
std::string base64_decode(std::string_view text) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const auto v = kAlphabet.find(c);
    if (v == std::string_view::npos) return "<invalid>";
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      // Old bits are never cleared from the number; the mask keeps the 8 that are due.
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return out;
}

TEST(Config, UpdateEndpointFollowsTheServiceOrigin) {
  const Config config = make_config("https://api.example.com//");
  // Both trailing slashes go, otherwise the endpoint would contain an empty path segment.
  EXPECT_EQ(config.service_origin, "https://api.example.com");
  EXPECT_EQ(config.services.updater_endpoints,
            std::vector<std::string>{"https://api.example.com/api/desktop-updates/latest.json"});
  EXPECT_EQ(builtin_config().service_origin.back() == '/', false);
}

TEST(Config, UpdaterKeyHasTheMinisignPublicKeyForm) {
  const std::string& key = builtin_config().services.updater_pubkey;
  // The decoded text is 39 characters of comment, 16 of key id, a newline, 56 of key and a
  // newline. These 113 bytes take 38 groups of 4 characters, which is 152.
  EXPECT_EQ(key.size(), 152U);
  const std::string text = base64_decode(key);
  const std::string comment = "untrusted comment: minisign public key ";
  ASSERT_TRUE(text.starts_with(comment)) << text;
  const auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_EQ(newline, comment.size() + 16);  // the key id in hex
  const std::string key_line = text.substr(newline + 1);
  ASSERT_TRUE(key_line.ends_with('\n'));
  // "Ed", the 8-byte key id and the 32-byte key.
  const std::string key_bytes = base64_decode(key_line.substr(0, key_line.size() - 1));
  EXPECT_EQ(key_bytes.size(), 42U);
  EXPECT_TRUE(key_bytes.starts_with("Ed"));
}

TEST(GeneratedContext, HoldsTheConfigurationPermissionsAndAssets) {
  const EmbeddedTable empty({}, {}, nullptr, 0);
  const GeneratedContext context = make_context(empty);
  // The context keeps the address of the table and not a copy, so the table has to outlive it.
  EXPECT_EQ(context.assets, &empty);
  EXPECT_EQ(context.config.identity.identifier, "com.ostrel.app");
  ASSERT_EQ(context.config.windows.size(), 1U);
  EXPECT_EQ(context.config.windows.front().label, "main");
  // A fixed count, so adding or removing a permitted command means changing this number as well.
  EXPECT_EQ(context.permissions.command_count(), 131U);
  EXPECT_TRUE(context.permissions.check_http_url(context.config.service_origin + "/api/x").ok());
}

TEST(GeneratedContext, AnotherServiceOriginMovesTheScopeAndTheUpdateEndpoint) {
  const EmbeddedTable empty({}, {}, nullptr, 0);
  const GeneratedContext context = make_context(empty, "https://localhost:40123/");
  EXPECT_EQ(context.config.service_origin, "https://localhost:40123");
  EXPECT_EQ(context.config.services.updater_endpoints,
            std::vector<std::string>{"https://localhost:40123/api/desktop-updates/latest.json"});
  EXPECT_TRUE(context.permissions.check_http_url("https://localhost:40123/api/x").ok());
  // The new origin replaces the accepted range instead of widening it: the same host on another
  // port is refused.
  EXPECT_FALSE(context.permissions.check_http_url("https://localhost:8443/api/x").ok());
}

}  // namespace
}  // namespace ostrel::host
