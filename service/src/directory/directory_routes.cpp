/*
 * Joins the people, company and group routes into one list, in that order.
 */
#include "directory/directory_routes.hpp"

#include "directory/directory_support.hpp"

namespace ostrel::service {

std::vector<Route> directory_routes(const DirectoryRoutesDeps& deps) {
  std::vector<Route> routes;
  // The loop takes copies, because elements of an initializer list are const and cannot be moved
  // from.
  for (std::vector<Route> group : {people_routes(deps), company_routes(deps), group_routes(deps)}) {
    for (Route& route : group) {
      routes.push_back(std::move(route));
    }
  }
  return routes;
}

}  // namespace ostrel::service
