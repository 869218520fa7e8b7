#include "routes/route_catalogue.hpp"

#include "routes/health_routes.hpp"

namespace ostrel::service {

std::vector<Route> all_routes(const RouteCatalogueDeps& deps) {
  std::vector<Route> routes;
  auto add = [&routes](std::vector<Route> group) {
    for (Route& route : group) {
      routes.push_back(std::move(route));
    }
  };
  add(health_routes());
  add(file_routes(deps.files));
  add(auth_routes(deps.auth));
  return routes;
}

}  // namespace ostrel::service
