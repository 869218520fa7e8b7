#pragma once

// Finding one's way: the search of an organisation or project context (GET /api/search) and the
// caller's favourite pages (GET, POST and DELETE /api/favorites).

#include <string_view>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kFavoriteNeedsNameAndUrl = "Name and URL are required";
inline constexpr std::string_view kFavoriteUrlNotLocal = "URL must be a page of this app";
inline constexpr std::string_view kFavoriteNameTooLong = "Name must be less than 100 characters";
inline constexpr std::string_view kFavoriteDescriptionTooLong =
    "Description must be less than 500 characters";
inline constexpr std::string_view kFavoriteNotFound = "Favorite not found";
}  // namespace text

struct NavigationRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> navigation_routes(const NavigationRoutesDeps& deps);

// A path of this application: starts with one "/" (never "//" or "/\", which a browser reads
// as another host), holds no control characters, at most 2000 bytes.
bool is_local_path(std::string_view url);

}  // namespace ostrel::service
