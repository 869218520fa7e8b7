#pragma once

// Internal routes for readiness checks and the benchmark: GET /api/health (anyone) and
// GET /api/health/session (the signed-in user, the cheapest page-data-like request).

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

std::vector<Route> health_routes();

}  // namespace ostrel::service
