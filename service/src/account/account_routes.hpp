#pragma once

// The signed-in user's own settings that the sign-in and first-run pages use: the profile
// picture (POST and DELETE /api/settings/account/profile/avatar, served to signed-in users at
// GET /api/users/{userId}/avatar) and the time zone (POST /api/settings/timezone).

#include <cstdint>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class FileStore;
class Log;

inline constexpr std::uint64_t kMaxAvatarBytes = 5ull * 1024 * 1024;

namespace text {
inline constexpr std::string_view kAvatarWrongType = "Please upload a PNG, JPEG or WebP image";
inline constexpr std::string_view kAvatarTooLarge = "Image must be 5 MB or smaller";
inline constexpr std::string_view kInvalidTimeZone = "Invalid time zone";
}  // namespace text

struct AccountRoutesDeps {
  Storage& storage;
  FileStore& files;
  Log& log;
};

std::vector<Route> account_routes(const AccountRoutesDeps& deps);

}  // namespace ostrel::service
