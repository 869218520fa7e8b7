#pragma once

// GET /api/layout: the signed-in user and the application header built from the user's own
// memberships (organisations, projects, the active organisation).

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct LayoutRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> layout_routes(const LayoutRoutesDeps& deps);

}  // namespace ostrel::service
