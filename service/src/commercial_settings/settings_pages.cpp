/*
 * Answers the project tool pages with their settings lists, builds the organisation's own set of
 * lists, and joins the route groups of the settings calls into one table. Each page handler checks
 * the permission first, then fills a reply object through a ListFiller over one store, and adds
 * what is not a plain entry list by hand. Failures are checked before the reply is sent, so a page
 * goes out whole or as an error. Where a page has both, the project's own rows and the
 * organisation's templates go under separate keys.
 */
#include "commercial_settings/settings_pages.hpp"

#include "commercial_settings/active_settings.hpp"
#include "commercial_settings/commercial_settings_routes.hpp"
#include "commercial_settings/settings_access.hpp"
#include "commercial_settings/settings_json.hpp"
#include "commercial_settings/workflow_link.hpp"
#include "storage/settings_store.hpp"

namespace ostrel::service {

namespace {

// Fills `json[key]` with one list, remembering the first failure.
class ListFiller {
 public:
  // Both arguments are kept as references, so the store and the JSON object must outlive the
  // filler.
  ListFiller(SettingsStore& store, nlohmann::json& json) : store_(store), json_(json) {}

  // Passing no project id asks the store for the organisation's entries alone.
  void templates(const std::string& key, const std::string& organisation_id, SettingKind kind,
                 const EntryView& view = {}) {
    put(key, store_.list_entries(organisation_id, std::nullopt, kind), view);
  }
  void own(const std::string& key, const Project& project, SettingKind kind,
           const EntryView& view = {}) {
    put(key, store_.list_entries(project.organisation_id, project.id, kind), view);
  }
  // The view is taken by value because the activation flag is set on it here; the caller can pass
  // the same view to own() and its copy stays without the flag.
  void switched(const std::string& key, const Project& project, SettingKind kind,
                EntryView view = {}) {
    view.with_activation = true;
    put(key, store_.list_templates_for_project(project.organisation_id, project.id, kind), view);
  }
  // Ask this after the last fill and before using the JSON, since the fill calls themselves return
  // nothing.
  std::optional<Error> failed() const { return error_; }

 private:
  // On a failure the key is left out of the JSON and the error is kept, while the fills after it
  // still run. That lets callers write a plain run of fills with a single check at the end.
  void put(const std::string& key, const Result<std::vector<SettingEntry>>& entries,
           const EntryView& view) {
    if (!entries) {
      error_ = entries.error();
      return;
    }
    json_[key] = entries_json(*entries, view);
  }

  SettingsStore& store_;
  nlohmann::json& json_;
  std::optional<Error> error_;
};

// An empty result means the handler may go on; a reply means it must return that reply at once,
// before anything is read from storage.
std::optional<Reply> refuse_without_tools(const RequestContext& context) {
  if (!may_view_tools(context.permissions)) {
    return failure(403, text::kNoPermission);
  }
  return std::nullopt;
}

Reply budget_codes_page(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  if (auto refused = refuse_without_tools(context)) {
    return std::move(*refused);
  }
  // The context must already hold a project here; page_route declares its routes with
  // project_member access.
  const Project& project = *context.project;
  SettingsStore store(deps.storage);
  nlohmann::json reply = nlohmann::json::object();
  ListFiller fill(store, reply);
  fill.switched("costTypes", project, SettingKind::cost_type);
  if (auto error = fill.failed()) {
    return settings_error(deps, "budget codes page", *error);
  }
  auto codes = store.list_cost_codes_for_project(project.organisation_id, project.id);
  if (!codes) {
    return settings_error(deps, "budget codes page", codes.error());
  }
  // The true adds isActive to each code, matching what switched() does for the cost types above.
  reply["costCodes"] = cost_codes_json(*codes, true);
  return success(std::move(reply));
}

Reply contract_templates_page(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  if (auto refused = refuse_without_tools(context)) {
    return std::move(*refused);
  }
  const Project& project = *context.project;
  SettingsStore store(deps.storage);
  // Two layers: a failed result is a read error, while a good result holding nothing means the
  // project has no effective default rate.
  auto default_rate = effective_default_tax_rate(deps.storage, project);
  if (!default_rate) {
    return settings_error(deps, "contract templates page", default_rate.error());
  }
  EntryView rates;
  // emplace sets the outer optional even when there is no default rate. Assigning a bare nullopt
  // would leave the outer one empty, and entry_json would then show the stored flags instead of
  // marking no rate as default.
  rates.default_tax_rate.emplace(*default_rate ? std::optional<std::string>((*default_rate)->id)
                                               : std::nullopt);
  nlohmann::json reply = nlohmann::json::object();
  ListFiller fill(store, reply);
  fill.own("contractTypes", project, SettingKind::contract_type);
  fill.own("contractStatuses", project, SettingKind::contract_status);
  // The same view serves this list and orgTaxRates below, so the default flag follows one id
  // across both lists.
  fill.own("taxRates", project, SettingKind::tax_rate, rates);
  fill.own("complianceTypes", project, SettingKind::compliance_type);
  fill.switched("orgContractTypes", project, SettingKind::contract_type);
  fill.switched("orgContractStatuses", project, SettingKind::contract_status);
  fill.switched("orgTaxRates", project, SettingKind::tax_rate, rates);
  fill.switched("orgComplianceTypes", project, SettingKind::compliance_type);
  if (auto error = fill.failed()) {
    return settings_error(deps, "contract templates page", *error);
  }
  auto project_retention = store.find_retention(project.organisation_id, project.id);
  auto organisation_retention = store.find_retention(project.organisation_id, std::nullopt);
  auto workflows = workflow_templates_for(deps.storage, project.organisation_id, project.id);
  // The three reads have all run by now. The error is picked in the same order as the tests, so
  // workflows.error() is reached only when both retention reads succeeded.
  if (!project_retention || !organisation_retention || !workflows) {
    return settings_error(deps, "contract templates page",
                          !project_retention        ? project_retention.error()
                          : !organisation_retention ? organisation_retention.error()
                                                    : workflows.error());
  }
  reply["retentionDefaults"] = retention_json(*project_retention);
  reply["orgRetentionDefaults"] = retention_json(*organisation_retention);
  // This asks whether the project has a retention row, not whether its fields are filled: it is
  // true exactly when retentionDefaults above is an object and not null.
  reply["hasProjectRetentionOverride"] = project_retention->has_value();
  reply["workflowTemplates"] = std::move(workflows->project_templates);
  reply["orgWorkflowTemplates"] = std::move(workflows->organisation_templates);
  return success(std::move(reply));
}

Reply procurement_page(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  if (auto refused = refuse_without_tools(context)) {
    return std::move(*refused);
  }
  const Project& project = *context.project;
  SettingsStore store(deps.storage);
  nlohmann::json reply = nlohmann::json::object();
  ListFiller fill(store, reply);
  fill.own("statuses", project, SettingKind::procurement_status);
  fill.own("categories", project, SettingKind::procurement_category);
  fill.switched("orgStatuses", project, SettingKind::procurement_status);
  fill.switched("orgCategories", project, SettingKind::procurement_category);
  if (auto error = fill.failed()) {
    return settings_error(deps, "procurement page", *error);
  }
  return success(std::move(reply));
}

// The name becomes the last part of the path, so "procurement" is served at
// /api/project/{organisationId}/{projectId}/tools/procurement.
Route page_route(std::string name, Handler handler) {
  return Route{"GET",
               "/api/project/{organisationId}/{projectId}/tools/" + name,
               Access::project_member,
               std::nullopt,
               false,
               BodyKind::none,
               std::move(handler)};
}

}  // namespace

// Stops at the first failed check and returns its error, so the caller gets either the full object
// or no object. No view is passed to the fills, so the entries carry no isActive and tax rates
// show their stored default flag.
Result<nlohmann::json> organisation_settings_json(Storage& storage,
                                                  const std::string& organisation_id) {
  SettingsStore store(storage);
  nlohmann::json json = nlohmann::json::object();
  ListFiller fill(store, json);
  fill.templates("contractTypes", organisation_id, SettingKind::contract_type);
  fill.templates("contractStatuses", organisation_id, SettingKind::contract_status);
  fill.templates("taxRates", organisation_id, SettingKind::tax_rate);
  fill.templates("complianceTypes", organisation_id, SettingKind::compliance_type);
  fill.templates("costTypes", organisation_id, SettingKind::cost_type);
  fill.templates("procurementStatuses", organisation_id, SettingKind::procurement_status);
  fill.templates("procurementCategories", organisation_id, SettingKind::procurement_category);
  if (auto error = fill.failed()) {
    return *error;
  }
  auto codes = store.list_cost_codes(organisation_id);
  if (!codes) {
    return codes.error();
  }
  json["costCodes"] = cost_codes_json(*codes);
  auto retention = store.find_retention(organisation_id, std::nullopt);
  if (!retention) {
    return retention.error();
  }
  json["retentionDefaults"] = retention_json(*retention);
  // No project is named, so only the organisation's half of the result is used.
  auto workflows = workflow_templates_for(storage, organisation_id, std::nullopt);
  if (!workflows) {
    return workflows.error();
  }
  json["workflowTemplates"] = std::move(workflows->organisation_templates);
  return json;
}

// Each handler captures its own copy of deps and so does not depend on the argument living on. The
// storage that deps refers to is shared, and must outlive the routes.
std::vector<Route> settings_page_routes(const CommercialSettingsRoutesDeps& deps) {
  return {
      page_route("budget-codes", [deps](RequestContext& c) { return budget_codes_page(deps, c); }),
      page_route("contract-templates",
                 [deps](RequestContext& c) { return contract_templates_page(deps, c); }),
      page_route("procurement", [deps](RequestContext& c) { return procurement_page(deps, c); }),
  };
}

std::vector<Route> commercial_settings_routes(const CommercialSettingsRoutesDeps& deps) {
  std::vector<Route> routes;
  // The elements of a braced list are const, so each group is copied into a plain auto variable;
  // only then can its routes be moved out. Routes keep the order of the groups.
  for (auto group : {budget_code_routes(deps), contract_settings_routes(deps),
                     procurement_settings_routes(deps), settings_page_routes(deps)}) {
    for (Route& route : group) {
      routes.push_back(std::move(route));
    }
  }
  return routes;
}

}  // namespace ostrel::service
