// Procurement settings: statuses and categories as organisation templates (under
// /api/procurement/templates) and as a project's own entries with its switches for the
// templates (under /api/projects/{projectId}/procurement).

#include "commercial_settings/commercial_settings_routes.hpp"
#include "commercial_settings/entry_handlers.hpp"
#include "commercial_settings/settings_access.hpp"

namespace ostrel::service {

namespace {

// The path names no organisation, so the route asks only for a signed-in caller and sets no
// permission. The handler has to settle the organisation from the body or the stored entry, and
// check the caller against it.
Route template_route(std::string method, std::string pattern, Handler handler) {
  return Route{std::move(method), std::move(pattern), Access::signed_in, std::nullopt, false,
               BodyKind::json,    std::move(handler)};
}

// Here the path carries the projectId, so membership and the kManageTools permission are declared
// on the route itself.
Route project_route(std::string method, std::string pattern, Handler handler) {
  return Route{std::move(method), std::move(pattern), Access::project_member, kManageTools, false,
               BodyKind::json,    std::move(handler)};
}

}  // namespace

// Both lists go through one loop and so get the same nine routes each: four for the templates and
// five under a project. A new list needs only a new row in the table.
std::vector<Route> procurement_settings_routes(const CommercialSettingsRoutesDeps& deps) {
  struct List {
    SettingKind kind;
    std::string_view template_path;  // under /api/procurement/templates
    std::string_view project_path;   // under /api/projects/{projectId}/procurement
  };
  const List lists[] = {
      {SettingKind::procurement_status, "/procurement-statuses", "/statuses"},
      {SettingKind::procurement_category, "/procurement-categories", "/categories"},
  };
  std::vector<Route> routes;
  for (const List& list : lists) {
    // The handlers outlive this loop and the table, so each lambda keeps its own copy of the kind
    // and of deps instead of a reference to the row.
    const SettingKind kind = list.kind;
    const std::string templates = "/api/procurement/templates" + std::string(list.template_path);
    // False for allow_project: a project's own entries are created through the project path below,
    // not by naming a project here.
    routes.push_back(template_route("POST", templates, [deps, kind](RequestContext& c) {
      return create_entry_from_body(deps, kind, c, false);
    }));
    routes.push_back(template_route("PUT", templates + "/{id}", [deps, kind](RequestContext& c) {
      return update_entry_by_id(deps, kind, c);
    }));
    routes.push_back(template_route("DELETE", templates + "/{id}", [deps, kind](RequestContext& c) {
      return delete_entry_by_id(deps, kind, c);
    }));
    // Only PUT and DELETE have an {id} pattern at this level, so a POST to /defaults cannot be
    // taken for an entry's id.
    routes.push_back(template_route(
        "POST", templates + "/defaults",
        [deps, kind](RequestContext& c) { return create_defaults_from_body(deps, kind, c); }));

    const std::string own =
        "/api/projects/{projectId}/procurement" + std::string(list.project_path);
    routes.push_back(project_route("POST", own, [deps, kind](RequestContext& c) {
      return create_project_entry(deps, kind, c);
    }));
    routes.push_back(project_route("PUT", own + "/{id}", [deps, kind](RequestContext& c) {
      return update_project_entry(deps, kind, c);
    }));
    routes.push_back(project_route("DELETE", own + "/{id}", [deps, kind](RequestContext& c) {
      return delete_project_entry(deps, kind, c);
    }));
    // Switching exists only under the project path, because a switch belongs to one project.
    routes.push_back(project_route("POST", own + "/activate", [deps, kind](RequestContext& c) {
      return activate_in_project(deps, kind, c);
    }));
    routes.push_back(project_route("POST", own + "/defaults", [deps, kind](RequestContext& c) {
      return create_project_defaults(deps, kind, c);
    }));
  }
  return routes;
}

}  // namespace ostrel::service
