#pragma once

// The root dashboard: every organisation and project of the caller (GET /api/dashboard) and
// how the caller likes to see them (POST /api/settings/dashboard/preferences).

#include <string_view>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kInvalidViewMode = "Invalid view mode";
}  // namespace text

struct DashboardRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> dashboard_routes(const DashboardRoutesDeps& deps);

}  // namespace ostrel::service
