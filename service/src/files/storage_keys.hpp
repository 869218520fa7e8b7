#pragma once

// Storage keys name stored files and are also their paths under DATA/files/, so a key is only
// accepted in a shape that cannot leave that directory or reach the service's own files.

#include <array>
#include <string>
#include <string_view>

#include "ostrel/result.hpp"

namespace ostrel::service {

// The areas a key may start with ("uploads/..."). The other accepted shape is the bare random
// identifier with an extension, "{21 id characters}.{ext}", that the client's uploadToStorage
// makes when it is given no prefix.
inline constexpr std::array<std::string_view, 11> kStorageKeyPrefixes = {
    "uploads", "documents", "attachments", "contracts", "equipment",     "avatars",
    "logos",   "mail",      "photos",      "projects",  "organisations",
};

inline constexpr std::size_t kMaxStorageKeyLength = 1024;

// The key unchanged when it is acceptable, else an error that says why. The key is taken as
// already decoded once: anything that still looks like a percent-escape is refused.
Result<std::string> check_storage_key(std::string_view key);

}  // namespace ostrel::service
