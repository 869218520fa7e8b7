#pragma once

// Asking the update endpoints whether a newer release exists, and downloading its package.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <ostrel/host/http_request.hpp>
#include <ostrel/host/update_fetch.hpp>
#include <ostrel/host/update_manifest.hpp>
#include <ostrel/host/update_target.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

// A package larger than this is refused before it is held in memory.
inline constexpr std::uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;

using UpdateLog = std::function<void(const std::string&)>;

struct UpdateCheckRequest {
  std::vector<std::string> endpoints;
  std::string current_version;
  UpdateTarget target;
  // The caller's own key for `platforms`, used instead of the target's keys.
  std::optional<std::string> target_key;
  // Replace the default `Accept: application/json` when they name `Accept`.
  HeaderList headers;
  // Each request's whole time; a minute when not given.
  std::optional<std::chrono::milliseconds> timeout;
};

struct UpdateFound {
  std::string current_version;
  UpdateManifest manifest;
  ReleasePackage package;
};

// Tries the endpoints in order: 204 means no update; a success status whose body parses as a
// manifest ends the search; anything else is logged and the next endpoint tried. The last error
// met fails the check when no endpoint gave a manifest. A manifest whose version is not above
// the running one is no update.
Result<std::optional<UpdateFound>> check_for_update(const UpdateCheckRequest& request,
                                                    UpdateFetcher& fetcher, const UpdateLog& log);

struct PackageProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t piece)> piece;
  std::function<void()> finished;
};

struct PackageRequest {
  std::string url;
  HeaderList headers = {};
  std::optional<std::chrono::milliseconds> timeout = std::nullopt;
  std::chrono::milliseconds stall_timeout{30000};
  std::uint64_t max_bytes = kMaxPackageBytes;
};

// The package's bytes, all of them in memory; `finished` runs once the last byte is in.
Result<std::string> download_package(const PackageRequest& request, UpdateFetcher& fetcher,
                                     const PackageProgress& progress);

}  // namespace ostrel::host
