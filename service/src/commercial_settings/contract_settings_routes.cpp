// Contract settings: contract types, statuses, tax rates and compliance document types (each an
// organisation template or a project's own entry), their defaults and project switches, the
// project's default tax rate, and retention defaults with a project's override.

#include "auth/account_forms.hpp"
#include "commercial_settings/commercial_settings_routes.hpp"
#include "commercial_settings/entry_handlers.hpp"
#include "commercial_settings/settings_access.hpp"
#include "commercial_settings/settings_forms.hpp"
#include "commercial_settings/settings_json.hpp"
#include "storage/settings_store.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kNoOrganisationDefaults = "No organisation defaults available";

// Records which rate a project has chosen as its default. Whether the rate is switched on for the
// project is not tested here; pick_default_tax_rate passes over a chosen id that is missing from
// the active rates.
Reply set_default_tax_rate(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto gate = writable_project(deps, *context.user, string_field(context.body, "projectId"));
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  const Project& project = std::get<ProjectGate>(gate).project;
  SettingsStore store(deps.storage);
  auto rate = store.find_entry(string_field(context.body, "taxRateId"));
  if (!rate) {
    return settings_error(deps, "finding a tax rate", rate.error());
  }
  // One of the organisation's templates, or one of the project's own rates.
  const bool usable = *rate && (*rate)->kind == SettingKind::tax_rate &&
                      (*rate)->organisation_id == project.organisation_id &&
                      (!(*rate)->project_id || *(*rate)->project_id == project.id);
  // The lookup's own optional is tested first, so the later comparisons do not touch an empty one.
  // For project P1 of organisation O1, a rate of O1 without a project passes, as does one of P1,
  // while a rate of P2 or of O2 gets 404.
  if (!usable) {
    return failure(404, "Tax rate not found");
  }
  if (auto done = store.set_default_tax_rate(project.id, **rate); !done) {
    return settings_error(deps, "choosing a default tax rate", done.error());
  }
  return success({{"message", "Default tax rate updated"}});
}

// One handler for both levels: without a project in the scope the values are saved as the
// organisation's defaults, with one as that project's override. The reply gives back the parsed
// values without reading them again.
Reply save_retention(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto scope = writable_scope(deps, *context.user, string_field(context.body, "organisationId"),
                              string_field(context.body, "projectId"));
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  const SettingsScope& where = std::get<SettingsScope>(scope);
  auto form = parse_retention(context.body);
  if (auto* problem = std::get_if<SettingsProblem>(&form)) {
    return failure(400, problem->message);
  }
  const auto& values = std::get<RetentionDefaults>(form);
  // nullopt stands for the organisation's own defaults, and reset_retention reads them with the
  // same nullopt.
  const std::optional<std::string> project_id =
      where.project ? std::optional<std::string>(where.project->id) : std::nullopt;
  SettingsStore store(deps.storage);
  if (auto saved = store.save_retention(where.organisation_id, project_id, values); !saved) {
    return settings_error(deps, "saving retention defaults", saved.error());
  }
  return success({{"defaults", retention_json(values)},
                  {"message", where.project ? "Project retention defaults saved successfully"
                                            : "Retention defaults saved successfully"}});
}

// Drops a project's override; the organisation's defaults apply again.
Reply reset_retention(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  // The ids come from the query because this DELETE route is registered with BodyKind::none. An
  // empty projectId has to stop here, since where.project is dereferenced further down to name the
  // override to delete.
  const std::string project_id = context.query_value("projectId").value_or("");
  if (project_id.empty()) {
    return failure(400, "projectId is required");
  }
  auto scope = writable_scope(deps, *context.user,
                              context.query_value("organisationId").value_or(""), project_id);
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  const SettingsScope& where = std::get<SettingsScope>(scope);
  SettingsStore store(deps.storage);
  if (auto removed = store.delete_retention(where.organisation_id, where.project->id); !removed) {
    return settings_error(deps, "removing a retention override", removed.error());
  }
  // The removal call has succeeded by now. The reply shows the values that apply from here on, and
  // its 404 means the organisation has none, not that there was no override to remove.
  auto organisation_values = store.find_retention(where.organisation_id, std::nullopt);
  if (!organisation_values) {
    return settings_error(deps, "reading retention defaults", organisation_values.error());
  }
  if (!*organisation_values) {
    return failure(404, kNoOrganisationDefaults);
  }
  return success({{"defaults", retention_json(**organisation_values)}});
}

// Meant for handlers that check rights themselves, since signed_in looks at neither organisation
// nor project. The project_member routes and the one without a body are built by hand below.
Route json_route(std::string method, std::string pattern, Handler handler) {
  return Route{std::move(method), std::move(pattern), Access::signed_in, std::nullopt, false,
               BodyKind::json,    std::move(handler)};
}

}  // namespace

std::vector<Route> contract_settings_routes(const CommercialSettingsRoutesDeps& deps) {
  // One row per kind, as the paths do not follow a single pattern: contract types are created at
  // /api/contracts/templates/types but get their defaults at
  // /api/contracts/templates/contract-types/defaults. Activation of compliance types sits under
  // templates while the others do not, so activate holds a full path.
  struct List {
    SettingKind kind;
    std::string_view path;      // under /api/contracts/templates
    std::string_view defaults;  // .../{defaults}/defaults
    std::string_view activate;  // the activation call's path
  };
  const List lists[] = {
      {SettingKind::contract_type, "/types", "/contract-types",
       "/api/contracts/contract-types/activate"},
      {SettingKind::contract_status, "/statuses", "/contract-statuses",
       "/api/contracts/contract-statuses/activate"},
      {SettingKind::tax_rate, "/tax-rates", "/tax-rates", "/api/contracts/tax-rates/activate"},
      {SettingKind::compliance_type, "/compliance-types", "/compliance-types",
       "/api/contracts/templates/compliance-types/activate"},
  };
  const std::string base = "/api/contracts/templates";
  std::vector<Route> routes;
  // Five routes for each of the four kinds, twenty in all: create, update, delete, create defaults
  // and activate.
  for (const List& list : lists) {
    // Copied so that the handlers capture a value of their own; lists is gone once this function
    // returns, while the handlers live on in the routes.
    const SettingKind kind = list.kind;
    const std::string path = base + std::string(list.path);
    // The true lets a projectId in the body make this a project's own entry instead of an
    // organisation template.
    routes.push_back(json_route("POST", path, [deps, kind](RequestContext& c) {
      return create_entry_from_body(deps, kind, c, true);
    }));
    routes.push_back(json_route("PUT", path + "/{id}", [deps, kind](RequestContext& c) {
      return update_entry_by_id(deps, kind, c);
    }));
    routes.push_back(json_route("DELETE", path + "/{id}", [deps, kind](RequestContext& c) {
      return delete_entry_by_id(deps, kind, c);
    }));
    routes.push_back(json_route(
        "POST", base + std::string(list.defaults) + "/defaults",
        [deps, kind](RequestContext& c) { return create_defaults_from_body(deps, kind, c); }));
    routes.push_back(
        json_route("POST", std::string(list.activate),
                   [deps, kind](RequestContext& c) { return activate_from_body(deps, kind, c); }));
  }
  // These two take the project from the path and ask for project_member access. The lambda has to
  // check permissions before it calls create_project_defaults, which checks none itself.
  for (const SettingKind kind : {SettingKind::contract_type, SettingKind::contract_status}) {
    const std::string name =
        kind == SettingKind::contract_type ? "contract-types" : "contract-statuses";
    // The contract creation page offers these to whoever may create contracts, so either right
    // lets the project get its first types and statuses.
    routes.push_back(Route{"POST",
                           "/api/projects/{projectId}/contracts/templates/" + name + "/defaults",
                           Access::project_member, std::nullopt, false, BodyKind::json,
                           [deps, kind](RequestContext& c) {
                             if (!may_set_up_contracts(c.permissions)) {
                               return failure(403, text::kNoPermission);
                             }
                             return create_project_defaults(deps, kind, c);
                           }});
  }
  routes.push_back(json_route("POST", "/api/contracts/tax-rates/set-default",
                              [deps](RequestContext& c) { return set_default_tax_rate(deps, c); }));
  routes.push_back(json_route("POST", base + "/retention-defaults",
                              [deps](RequestContext& c) { return save_retention(deps, c); }));
  routes.push_back(Route{"DELETE", base + "/retention-defaults", Access::signed_in, std::nullopt,
                         false, BodyKind::none,
                         [deps](RequestContext& c) { return reset_retention(deps, c); }});
  return routes;
}

}  // namespace ostrel::service
