#pragma once

// Semantic versions (`MAJOR.MINOR.PATCH[-PRE.RELEASE][+BUILD]`) and their order, which decides
// whether a published release is newer than the running one.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // The dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> pre_release;
  // Build metadata: kept for display, never part of the order.
  std::string build;

  // `1.2.3-rc.1+build.5`, without any leading `v`.
  std::string text() const;
};

// Leading `v` characters are ignored (`v1.2.3`, `vv1.2.3`). Numeric parts have no leading zeros
// and identifiers are `[0-9A-Za-z-]`, as semantic versioning asks.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: major, minor and patch numerically; a pre-release below its release; pre-release
// identifiers one by one (numbers numerically and below words, words in ASCII order, a shorter
// list below a longer one that starts the same). Build metadata is ignored.
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace ostrel::host
