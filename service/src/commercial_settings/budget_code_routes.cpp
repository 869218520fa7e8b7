// Budget codes: the organisation's cost types and its tree of cost codes, their defaults, and
// which of them each project uses.

#include <algorithm>

#include "auth/account_forms.hpp"
#include "commercial_settings/commercial_settings_routes.hpp"
#include "commercial_settings/entry_handlers.hpp"
#include "commercial_settings/settings_access.hpp"
#include "commercial_settings/settings_defaults.hpp"
#include "commercial_settings/settings_forms.hpp"
#include "commercial_settings/settings_json.hpp"
#include "storage/settings_store.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kCostCodeNotFound = "Cost code not found";

// Turns a cost code write that did not succeed into a reply. Callers deal with done before they
// come here, so it shares the 404 with missing only to complete the switch. With no default label,
// a compiler that warns about unlisted enumerators can point here when one is added.
Reply code_refusal(CostCodeWrite outcome) {
  switch (outcome) {
    case CostCodeWrite::id_taken:
      return failure(409, "This id is already in use");
    case CostCodeWrite::code_taken:
      return failure(409, "A cost code with this code already exists");
    case CostCodeWrite::parent_missing:
      return failure(400, "Parent code not found");
    case CostCodeWrite::cycle:
      return failure(400, "A cost code cannot be moved under itself or one of its own codes");
    case CostCodeWrite::missing:
    case CostCodeWrite::done:
      break;
  }
  return failure(404, kCostCodeNotFound);
}

// Reads the code back by id after a write, so the reply shows the stored row and not the submitted
// form. A failed read and a row that is no longer there both end in settings_error, the second
// with an error made here because the store reported none.
Reply code_reply(const CommercialSettingsRoutesDeps& deps, SettingsStore& store,
                 const std::string& id, std::string_view message) {
  auto stored = store.find_cost_code(id);
  if (!stored || !*stored) {
    return settings_error(deps, "reading a cost code",
                          stored ? make_error("cost code is gone") : stored.error());
  }
  return success({{"costCode", cost_code_json(**stored)}, {"message", message}});
}

Reply create_cost_code(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto scope =
      writable_scope(deps, *context.user, string_field(context.body, "organisationId"), "");
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  auto id = parse_new_id(context.body);
  if (auto* problem = std::get_if<SettingsProblem>(&id)) {
    return failure(400, problem->message);
  }
  CostCode blank;
  blank.id = std::get<std::string>(id);
  blank.organisation_id = std::get<SettingsScope>(scope).organisation_id;
  auto form = parse_cost_code(context.body, std::move(blank));
  if (auto* problem = std::get_if<SettingsProblem>(&form)) {
    return failure(400, problem->message);
  }
  // A reference into form, so the order set below lands in the same object that is stored.
  CostCode& code = std::get<CostCode>(form);
  SettingsStore store(deps.storage);
  if (!has_order(context.body)) {
    // A new code goes after every code there is.
    auto codes = store.list_cost_codes(code.organisation_id);
    if (!codes) {
      return settings_error(deps, "listing cost codes", codes.error());
    }
    // Starting from 0 gives the first code order 1, and orders below 0 do not pull it lower: 1 and
    // 2.5 give 3.5, while -4 alone gives 1.
    double last = 0;
    for (const CostCode& existing : *codes) {
      last = std::max(last, existing.order);
    }
    code.order = last + 1;
  }
  // The result has two layers: an error means the store failed, while a value other than done is a
  // refusal the caller can act on.
  auto created = store.create_cost_code(code);
  if (!created) {
    return settings_error(deps, "creating a cost code", created.error());
  }
  if (*created != CostCodeWrite::done) {
    return code_refusal(*created);
  }
  return code_reply(deps, store, code.id, "Cost code added successfully");
}

// The cost code named by the path, for a caller who may change its organisation's templates.
std::variant<CostCode, Reply> writable_code(const CommercialSettingsRoutesDeps& deps,
                                            const RequestContext& context, const std::string& id) {
  SettingsStore store(deps.storage);
  auto code = store.find_cost_code(id);
  if (!code) {
    return settings_error(deps, "finding a cost code", code.error());
  }
  if (!*code) {
    return failure(404, kCostCodeNotFound);
  }
  // The row itself tells which organisation to check, so the lookup has to come first. nullopt
  // says that no project owns the row, and the not-found text is handed over for the check to use.
  auto scope = writable_entry_scope(deps, *context.user, (*code)->organisation_id, std::nullopt,
                                    kCostCodeNotFound);
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  return std::move(**code);
}

Reply update_cost_code(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto code = writable_code(deps, context, context.params.at("id"));
  if (auto* refused = std::get_if<Reply>(&code)) {
    return std::move(*refused);
  }
  // The parser starts from the stored row here, where create_cost_code gives it a blank one with
  // only the id and organisation set.
  auto form = parse_cost_code(context.body, std::get<CostCode>(code));
  if (auto* problem = std::get_if<SettingsProblem>(&form)) {
    return failure(400, problem->message);
  }
  SettingsStore store(deps.storage);
  auto updated = store.update_cost_code(std::get<CostCode>(form));
  if (!updated) {
    return settings_error(deps, "updating a cost code", updated.error());
  }
  if (*updated != CostCodeWrite::done) {
    return code_refusal(*updated);
  }
  return code_reply(deps, store, std::get<CostCode>(form).id, "Cost code updated successfully");
}

Reply delete_cost_code(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto code = writable_code(deps, context, context.params.at("id"));
  if (auto* refused = std::get_if<Reply>(&code)) {
    return std::move(*refused);
  }
  SettingsStore store(deps.storage);
  auto removed = store.delete_cost_code(std::get<CostCode>(code).id);
  if (!removed) {
    return settings_error(deps, "deleting a cost code", removed.error());
  }
  switch (*removed) {
    case CostCodeRemoval::has_children:
      return failure(409, "Cost code has child codes. Move or delete them first.");
    case CostCodeRemoval::missing:
      return failure(404, kCostCodeNotFound);
    case CostCodeRemoval::removed:
      break;
  }
  return success({{"message", "Cost code deleted successfully"}});
}

// Moves any number of codes within one organisation through a single store call. The reply lists
// the organisation's codes read afresh after the move, not just the ones that were named.
Reply reorder_cost_codes(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto moves = parse_cost_code_moves(context.body);
  if (auto* problem = std::get_if<SettingsProblem>(&moves)) {
    return failure(400, problem->message);
  }
  const auto& list = std::get<std::vector<CostCodeMove>>(moves);
  // The first code names the organisation; every other one must be of it too.
  auto first = writable_code(deps, context, list.front().id);
  if (auto* refused = std::get_if<Reply>(&first)) {
    return std::move(*refused);
  }
  const std::string organisation_id = std::get<CostCode>(first).organisation_id;
  SettingsStore store(deps.storage);
  // Only the first code went through writable_code; the organisation id goes along with the list
  // so that the store can hold the other codes to it.
  auto moved = store.move_cost_codes(organisation_id, list);
  if (!moved) {
    return settings_error(deps, "moving cost codes", moved.error());
  }
  if (*moved != CostCodeWrite::done) {
    return code_refusal(*moved);
  }
  auto codes = store.list_cost_codes(organisation_id);
  if (!codes) {
    return settings_error(deps, "listing cost codes", codes.error());
  }
  return success({{"costCodes", cost_codes_json(*codes)},
                  {"message", "Cost code hierarchy updated successfully"}});
}

Reply create_default_cost_codes(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto scope =
      writable_scope(deps, *context.user, string_field(context.body, "organisationId"), "");
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  SettingsStore store(deps.storage);
  auto created = store.create_missing_cost_codes(std::get<SettingsScope>(scope).organisation_id,
                                                 default_cost_codes());
  if (!created) {
    return settings_error(deps, "creating default cost codes", created.error());
  }
  return success({{"costCodes", cost_codes_json(*created)},
                  {"message", "Default cost codes created successfully"}});
}

// Switches one of the organisation's codes on or off for a project. The project is checked first,
// since the organisation to compare the code with is taken from it.
Reply activate_cost_code(const CommercialSettingsRoutesDeps& deps, RequestContext& context) {
  auto gate = writable_project(deps, *context.user, string_field(context.body, "projectId"));
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  const Project& project = std::get<ProjectGate>(gate).project;
  const auto active = active_flag(context.body);
  // Tests whether a flag was given, not its value: isActive false passes here and switches the
  // code off further down.
  if (!active) {
    return failure(400, "isActive must be true or false");
  }
  SettingsStore store(deps.storage);
  auto code = store.find_cost_code(string_field(context.body, "costCodeId"));
  if (!code) {
    return settings_error(deps, "finding a cost code", code.error());
  }
  // A code of another organisation gets the same 404 as an unknown id, so the reply does not tell
  // the two apart.
  if (!*code || (*code)->organisation_id != project.organisation_id) {
    return failure(404, kCostCodeNotFound);
  }
  if (auto done = store.set_cost_code_activation(project.id, (*code)->id, *active); !done) {
    return settings_error(deps, "switching a cost code", done.error());
  }
  return success({{"message", *active ? "Cost code activated for project"
                                      : "Cost code deactivated for project"}});
}

// signed_in asks for no more than a signed-in user, so each handler bound through here must check
// organisation or project rights itself, as the ones above do with writable_scope, writable_code
// or writable_project.
Route json_route(std::string method, std::string pattern, Handler handler) {
  return Route{std::move(method), std::move(pattern), Access::signed_in, std::nullopt, false,
               BodyKind::json,    std::move(handler)};
}

}  // namespace

// Cost types go through the shared entry handlers with the kind fixed, while cost codes have
// handlers of their own, as their writes can also fail over a parent or a cycle. Each lambda
// copies deps, but that struct holds references, so the storage and log must outlive the routes.
std::vector<Route> budget_code_routes(const CommercialSettingsRoutesDeps& deps) {
  constexpr SettingKind kCostType = SettingKind::cost_type;
  const std::string base = "/api/contracts/templates";
  // The reorder path stands ahead of PUT on /cost-codes/{id}, whose pattern would fit the word
  // reorder too; keep it there if the router takes the first match. The false passed when creating
  // a cost type makes the handler ignore a projectId, so cost types are created for an
  // organisation only.
  return {
      json_route(
          "POST", base + "/cost-types",
          [deps](RequestContext& c) { return create_entry_from_body(deps, kCostType, c, false); }),
      json_route("PUT", base + "/cost-types/{id}",
                 [deps](RequestContext& c) { return update_entry_by_id(deps, kCostType, c); }),
      json_route("DELETE", base + "/cost-types/{id}",
                 [deps](RequestContext& c) { return delete_entry_by_id(deps, kCostType, c); }),
      json_route("POST", base + "/cost-codes",
                 [deps](RequestContext& c) { return create_cost_code(deps, c); }),
      json_route("PUT", base + "/cost-codes/reorder",
                 [deps](RequestContext& c) { return reorder_cost_codes(deps, c); }),
      json_route("PUT", base + "/cost-codes/{id}",
                 [deps](RequestContext& c) { return update_cost_code(deps, c); }),
      json_route("DELETE", base + "/cost-codes/{id}",
                 [deps](RequestContext& c) { return delete_cost_code(deps, c); }),
      json_route(
          "POST", "/api/budget/templates/cost-types/defaults",
          [deps](RequestContext& c) { return create_defaults_from_body(deps, kCostType, c); }),
      json_route("POST", "/api/budget/templates/cost-codes/defaults",
                 [deps](RequestContext& c) { return create_default_cost_codes(deps, c); }),
      json_route("POST", "/api/contracts/cost-types/activate",
                 [deps](RequestContext& c) { return activate_from_body(deps, kCostType, c); }),
      json_route("POST", "/api/contracts/cost-codes/activate",
                 [deps](RequestContext& c) { return activate_cost_code(deps, c); }),
  };
}

}  // namespace ostrel::service
