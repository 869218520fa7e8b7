#pragma once

// Gathers every feature's routes into the one route table. A feature adds its routes here.

#include <vector>

#include "auth/auth_routes.hpp"
#include "files/file_routes.hpp"
#include "http/route.hpp"

namespace ostrel::service {

struct RouteCatalogueDeps {
  FileRoutesDeps files;
  AuthRoutesDeps auth;
};

std::vector<Route> all_routes(const RouteCatalogueDeps& deps);

}  // namespace ostrel::service
