#pragma once

// The update manifest the service publishes: the offered version, its notes and date, and per
// target the package's download URL and minisign signature.
//
// {"version": "0.2.13", "notes": "...", "pub_date": "2025-01-31T10:00:00Z",
//  "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<Base64>"}}}
//
// Without `platforms`, the top-level `url` and `signature` serve every target.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostrel/host/semver.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

// A manifest is a few kilobytes; anything near this is not one.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

struct UpdateManifest {
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // The whole document as it arrived.
  nlohmann::json raw;
};

// Where a target's package is and how it is signed.
struct ReleasePackage {
  std::string url;
  std::string signature;  // Base64 of a minisign signature file
};

// Errors begin "failed to deserialize update response: ".
Result<UpdateManifest> parse_update_manifest(std::string_view body);

// The package for the first of `target_keys` found in `platforms`, or the top-level entry when
// the manifest has no `platforms`.
Result<ReleasePackage> select_release_package(const UpdateManifest& manifest,
                                              const std::vector<std::string>& target_keys);

// True when `offered` is above `running`: an equal or lower version is never an update, however
// it is signed.
bool offers_update(const SemanticVersion& offered, const SemanticVersion& running);

}  // namespace ostrel::host
