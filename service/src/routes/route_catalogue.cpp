/*
 * Builds the service's route list by calling the features' route functions in turn and moving what
 * they return into one vector. Most groups are added unconditionally, while a group whose
 * dependencies are optional is added only when they are set, so its paths are otherwise absent
 * from the list.
 */
#include "routes/route_catalogue.hpp"

#include "routes/health_routes.hpp"

namespace ostrel::service {

std::vector<Route> all_routes(const RouteCatalogueDeps& deps) {
  std::vector<Route> routes;
  // Takes the group by value so that its routes can be moved, not copied, out of the temporary
  // vector.
  auto add = [&routes](std::vector<Route> group) {
    for (Route& route : group) {
      routes.push_back(std::move(route));
    }
  };
  add(health_routes());
  add(file_routes(deps.files));
  add(auth_routes(deps.auth));
  add(account_routes(deps.account));
  add(onboarding_routes(deps.onboarding));
  add(layout_routes(deps.layout));
  add(application_routes(deps.applications));
  add(demo_routes(deps.demo));
  add(organisation_routes(deps.organisations));
  add(project_routes(deps.projects));
  add(navigation_routes(deps.navigation));
  add(dashboard_routes(deps.dashboard));
  add(preset_routes(deps.presets));
  add(directory_routes(deps.directory));
  // This group and the next share one set of dependencies.
  add(reference_routes(deps.references));
  add(reference_source_routes(deps.references));
  add(record_routes(deps.records));
  add(desktop_update_routes(deps.desktop_updates));
  // commercial settings
  if (deps.commercial_settings) {
    add(commercial_settings_routes(*deps.commercial_settings));
  }
  // workflows
  if (deps.workflows) {
    add(workflow_routes(*deps.workflows));
  }
  // programs
  if (deps.programs) {
    add(program_routes(*deps.programs));
  }
  // contracts
  if (deps.contracts) {
    add(contract_routes(*deps.contracts));
  }
  // contract settings
  if (deps.contract_settings) {
    add(contract_settings_routes(*deps.contract_settings));
  }
  if (deps.outbox_pages) {
    add(outbox_pages(*deps.outbox_pages));
  }
  return routes;
}

}  // namespace ostrel::service
