#pragma once

// The context every page lives in: GET /api/layout (the signed-in user, the application header
// built from the user's own memberships, the badge counts), the organisation layout
// (GET /api/organisation/{organisationId}/layout), the project layout
// (GET /api/project/{organisationId}/{projectId}/layout) and the organisation's tools layout
// (GET /api/organisation/{organisationId}/tools). The permission sets they send are the ones
// the authoriser enforces.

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
