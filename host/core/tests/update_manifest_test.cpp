/*
 * Follows an update response from JSON text to a decision: parse_update_manifest reads it,
 * update_target_keys and select_release_package find the package for a platform, and offers_update
 * compares versions. The endpoint test covers the step before, filling the target and running
 * version into the request address. Everything works on literal strings, so no network or files
 * are involved.
 */
#include <gtest/gtest.h>

#include <ostrel/host/update_manifest.hpp>
#include <ostrel/host/update_target.hpp>

namespace ostrel::host {
namespace {

// Parses a body that is expected to be valid. A failure is recorded without ending the test, and
// the empty manifest returned then lets the caller's remaining checks run.
UpdateManifest manifest(const std::string& body) {
  auto parsed = parse_update_manifest(body);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
  return parsed.ok() ? std::move(*parsed) : UpdateManifest{};
}

TEST(UpdateManifest, ReadsTheFields) {
  const auto found = manifest(R"({"version": "v0.2.13", "notes": "Faster", "pub_date":
      "2025-01-31T10:00:00.5+11:00", "url": "https://x/p.tar.gz", "signature": "c2ln"})");
  // The leading "v" is accepted on input but is not part of the version's text.
  EXPECT_EQ(found.version.text(), "0.2.13");
  EXPECT_EQ(found.notes, "Faster");
  EXPECT_EQ(found.pub_date, "2025-01-31T10:00:00.5+11:00");
  EXPECT_EQ(found.raw["url"], "https://x/p.tar.gz");
  // An explicit null counts as an absent field, whereas a value of another type is refused, as
  // `"notes": 5` is in the next test.
  const auto bare = manifest(R"({"version": "1.0.0", "notes": null})");
  EXPECT_FALSE(bare.notes.has_value());
  EXPECT_FALSE(bare.pub_date.has_value());
}

TEST(UpdateManifest, RefusesMalformedManifests) {
  // A version of the wrong type is reported as missing, while a string that doesn't parse gets its
  // own message. The last body is one byte over the limit and all spaces; it must be refused for
  // its size, not as invalid JSON.
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"notes": "x"})", "missing field `version`"},
      {R"({"version": 13})", "missing field `version`"},
      {R"({"version": "0.2"})", "expected MAJOR.MINOR.PATCH"},
      {R"({"version": "1.0.0", "notes": 5})", "`notes` is not a string"},
      {R"({"version": "1.0.0", "pub_date": "yesterday"})", "not an RFC 3339 date-time"},
      {R"({"version": "1.0.0", "url": ["a"]})", "`url` is not a string"},
      {R"({"version": "1.0.0", "platforms": []})", "`platforms` is not an object"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": "https://x"}})",
       "platform `linux-x86_64` is not an object"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"signature": 1}}})",
       "`signature` is not a string"},
      {std::string(kMaxManifestBytes + 1, ' '), "larger than"},
  };
  for (const auto& [body, detail] : cases) {
    auto parsed = parse_update_manifest(body);
    // Cut to 80 characters so that the oversized body doesn't flood the output.
    ASSERT_FALSE(parsed.ok()) << body.substr(0, 80);
    EXPECT_TRUE(parsed.error().message.starts_with("failed to deserialize update response: "))
        << parsed.error().message;
    EXPECT_NE(parsed.error().message.find(detail), std::string::npos) << parsed.error().message;
  }
}

TEST(UpdateManifest, PicksTheFirstTargetKeyPresentThenTheTopLevel) {
  // The keys run from most to least specific, and this order decides which package wins. With an
  // empty bundle type only the generic key is left.
  const auto keys = update_target_keys({"linux", "x86_64", "deb"});
  ASSERT_EQ(keys, (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
  EXPECT_EQ(update_target_keys({"linux", "x86_64", ""}), std::vector<std::string>{"linux-x86_64"});

  // The generic entry is written first here, yet the deb entry is chosen: the order of the keys
  // counts, not the order in the JSON.
  const auto both = manifest(R"({"version": "1.0.0", "platforms": {
      "linux-x86_64": {"url": "https://x/generic", "signature": "g"},
      "linux-x86_64-deb": {"url": "https://x/deb", "signature": "d"}}})");
  EXPECT_EQ(select_release_package(both, keys)->url, "https://x/deb");

  // No deb entry exists, so the second key matches; the entry for another system is ignored.
  const auto generic_only = manifest(R"({"version": "1.0.0", "platforms": {
      "linux-x86_64": {"url": "https://x/generic", "signature": "g"},
      "darwin-aarch64": {"url": "https://x/mac", "signature": "m"}}})");
  EXPECT_EQ(select_release_package(generic_only, keys)->url, "https://x/generic");
  EXPECT_EQ(select_release_package(generic_only, keys)->signature, "g");

  const auto top_level =
      manifest(R"({"version": "1.0.0", "url": "https://x/any", "signature": "t"})");
  EXPECT_EQ(select_release_package(top_level, keys)->url, "https://x/any");
}

TEST(UpdateManifest, NamesWhatIsMissingForTheTarget) {
  const auto keys = update_target_keys({"linux", "x86_64", "deb"});
  // A `platforms` object without a matching key names every key tried, in order. Once an entry
  // matches, its missing field is an error in its own right. An empty `url` counts as not set.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"version": "1.0.0", "platforms": {"darwin-aarch64": {"url": "u", "signature": "s"}}})",
       R"(None of the fallback platforms `["linux-x86_64-deb","linux-x86_64"]` were found in the response `platforms` object)"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
       "the `url` field was not set on the updater response"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "u"}}})",
       "the `signature` field was not set on the updater response"},
      {R"({"version": "1.0.0", "signature": "s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version": "1.0.0", "url": "", "signature": "s"})",
       "the `url` field was not set on the updater response"},
  };
  for (const auto& [body, message] : cases) {
    auto package = select_release_package(manifest(body), keys);
    ASSERT_FALSE(package.ok()) << body;
    // Compared in full, unlike the parse errors above, so any change of wording shows up here.
    EXPECT_EQ(package.error().message, message);
  }
}

TEST(UpdateManifest, OnlyAHigherVersionIsAnUpdate) {
  const auto running = *parse_semantic_version("0.2.12");
  // Build metadata after "+" does not count in the comparison, and a pre-release ranks below its
  // release: 0.2.12-rc.9 is lower than 0.2.12. Neither is therefore offered to a copy running
  // 0.2.12.
  EXPECT_FALSE(offers_update(*parse_semantic_version("0.2.12"), running));
  EXPECT_FALSE(offers_update(*parse_semantic_version("v0.2.12+rebuilt"), running));
  EXPECT_FALSE(offers_update(*parse_semantic_version("0.2.11"), running));
  EXPECT_FALSE(offers_update(*parse_semantic_version("0.2.12-rc.9"), running));
  EXPECT_TRUE(offers_update(*parse_semantic_version("v0.2.13"), running));
}

TEST(UpdateEndpoint, FillsThePlaceholdersPlainAndEncoded) {
  const UpdateTarget target{"linux", "x86_64", "deb"};
  EXPECT_EQ(expand_update_endpoint("https://s/api/desktop-updates/latest.json", target, "0.2.12"),
            "https://s/api/desktop-updates/latest.json");
  EXPECT_EQ(
      expand_update_endpoint("https://s/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}",
                             target, "0.2.12"),
      "https://s/linux/x86_64/0.2.12?b=deb");
  // Braces that were already percent-encoded are recognised too, with upper or lower case hex
  // digits.
  EXPECT_EQ(expand_update_endpoint("https://s/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d", target, "1"),
            "https://s/linux-x86_64");
  // Inserted values are percent-encoded: "+" becomes %2B and the space %20.
  EXPECT_EQ(expand_update_endpoint("https://s/{{current_version}}", target, "1.0.0+a b"),
            "https://s/1.0.0%2Ba%20b");
  // An unknown name and an unclosed placeholder stay in the address unchanged rather than failing.
  EXPECT_EQ(expand_update_endpoint("https://s/{{unknown}}/{{arch", target, "1"),
            "https://s/{{unknown}}/{{arch");
}

}  // namespace
}  // namespace ostrel::host
