/*
 * Serves saved table views and decides who may save, change or delete them. Helper steps return
 * either a value or a finished Reply, and a handler passes such a Reply on at once, so later code
 * works only with checked values. Saving first settles the place a view belongs to, and the stored
 * ids come from that checked place rather than straight from the body. Changing and deleting share
 * one gate that loads the view and compares the caller with its owner and its place. Listing makes
 * no membership check of its own and hands the caller's id to the storage query.
 */
#include "presets/preset_routes.hpp"

#include <variant>

#include "access/permissions.hpp"
#include "core/log.hpp"
#include "presets/preset_rules.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// What a handler step gives back: a value, or the reply that ends the request.
template <class T>
using Step = std::variant<T, Reply>;

// Returns a plain Reply, which also converts into any Step, so handlers and helper steps can both
// return it directly.
Reply internal_error(const PresetRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("presets: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// Administrator here means holding the settings permission, whether the permissions come from a
// project membership or an organisation membership.
bool is_administrator(const nlohmann::json& permissions) {
  return holds_permission(permissions, "settings", "can_manage_settings");
}

// Keeps the key in the JSON with a null value, so clients see the same set of keys for every view.
nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json preset_json(const TablePreset& preset) {
  return {{"id", preset.id},
          {"name", preset.name},
          {"scope", preset.scope},
          {"tableKey", preset.table_key},
          {"organisationId", optional_text(preset.organisation_id)},
          {"projectId", optional_text(preset.project_id)},
          {"config", preset.config},
          {"createdBy", optional_text(preset.created_by)},
          {"createdAt", preset.created_at},
          {"updatedAt", preset.updated_at}};
}

// A missing field and one of another type both give nothing, so callers using value_or("") treat a
// number like empty text. Use body_id where a wrong type must be refused.
std::optional<std::string> text_field(const nlohmann::json& body, std::string_view name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string()
             ? std::optional<std::string>(found->get<std::string>())
             : std::nullopt;
}

// An id the body may leave out: absent, null and "" all mean none; any other type is refused.
Step<std::optional<std::string>> body_id(const nlohmann::json& body, std::string_view name) {
  const auto found = body.find(name);
  if (found == body.end() || found->is_null()) {
    // The type is spelled out so that the Step holds its value alternative with an empty optional
    // inside: "no id" is a valid answer, not a refusal.
    return std::optional<std::string>();
  }
  if (!found->is_string()) {
    return failure(400, text::kBadRequest);
  }
  const std::string& value = found->get_ref<const std::string&>();
  return value.empty() ? std::optional<std::string>() : std::optional<std::string>(value);
}

std::optional<std::string> query_id(const RequestContext& context, std::string_view name) {
  auto value = context.query_value(name);
  // An empty parameter, as in "projectId=", means the same as leaving it out.
  return value && !value->empty() ? value : std::nullopt;
}

// Where a view is stored: the project the caller belongs to (its organisation filled in), or
// an organisation the caller belongs to directly or through one of its projects. Anything else
// is refused alike, whether or not it exists.
struct Place {
  std::optional<std::string> organisation_id;
  std::optional<std::string> project_id;
};

// A project takes precedence over an organisation. With neither id the place comes back unchanged
// and without a lookup, which suits a personal view tied to no place.
Step<Place> member_place(const PresetRoutesDeps& deps, const User& user, Place place) {
  if (place.project_id) {
    auto project = deps.storage.find_project(*place.project_id);
    if (!project) {
      return internal_error(deps, "finding a project", project.error());
    }
    // Looked up even when the project was not found, so that both cases meet in the single refusal
    // below.
    auto membership = deps.storage.find_project_member(*place.project_id, user.id);
    if (!membership) {
      return internal_error(deps, "checking a project member", membership.error());
    }
    // An unknown project, a missing membership and a mismatched organisation all give one 403. For
    // example, asking for organisation "o1" with a project of "o2" is refused even for a member of
    // that project. The test for an empty project comes first because the last part dereferences
    // it.
    if (!*project || !*membership ||
        (place.organisation_id && *place.organisation_id != (*project)->organisation_id)) {
      return failure(403, text::kNotProjectMember);
    }
    // Fills in the organisation when only a project was sent, so a stored project view carries
    // both ids.
    place.organisation_id = (*project)->organisation_id;
    return place;
  }
  if (place.organisation_id) {
    auto belongs =
        deps.storage.belongs_to_organisation_or_its_projects(*place.organisation_id, user.id);
    if (!belongs) {
      return internal_error(deps, "checking an organisation member", belongs.error());
    }
    if (!*belongs) {
      return failure(403, text::kNotOrganisationMember);
    }
  }
  return place;
}

Step<Place> organisation_admin_place(const PresetRoutesDeps& deps, const User& user,
                                     const std::optional<std::string>& organisation_id) {
  if (!organisation_id) {
    return failure(400, "organisationId is required");
  }
  // Looks for direct membership of the organisation; belonging to one of its projects, which is
  // enough for member_place, does not count here.
  auto membership = deps.storage.find_organisation_member(*organisation_id, user.id);
  if (!membership) {
    return internal_error(deps, "checking an organisation member", membership.error());
  }
  // A non-member and a member without the permission get the same answer. The membership test must
  // stay first, since the second part reads through it.
  if (!*membership || !is_administrator((*membership)->permissions)) {
    return failure(403, text::kOrganisationViewsAdminOnly);
  }
  // An organisation view belongs to the whole organisation, not to one of its projects.
  return Place{organisation_id, std::nullopt};
}

Reply list_presets(const PresetRoutesDeps& deps, RequestContext& context) {
  TablePresetQuery query;
  // The query takes the user from the session and not from a parameter, while the two place ids
  // below are filters sent by the client.
  query.user_id = context.user->id;
  query.table_key = context.query_value("tableKey").value_or("");
  if (!is_valid_table_key(query.table_key)) {
    return failure(400, text::kInvalidTableKey);
  }
  query.organisation_id = query_id(context, "organisationId");
  query.project_id = query_id(context, "projectId");
  auto presets = deps.storage.list_table_presets(query);
  if (!presets) {
    return internal_error(deps, "listing views", presets.error());
  }
  // An explicit array, so an empty list is sent as [] and not as null.
  nlohmann::json data = nlohmann::json::array();
  for (const TablePreset& preset : *presets) {
    data.push_back(preset_json(preset));
  }
  return success_data(std::move(data));
}

Reply save_preset(const PresetRoutesDeps& deps, RequestContext& context) {
  const nlohmann::json& body = context.body;
  // Must precede the reads below: body.value() throws on JSON that is not an object.
  if (!body.is_object()) {
    return failure(400, text::kBadRequest);
  }
  TablePreset preset;
  preset.table_key = text_field(body, "tableKey").value_or("");
  if (!is_valid_table_key(preset.table_key)) {
    return failure(400, text::kInvalidTableKey);
  }
  // The value kept is what preset_name returns, not the typed text.
  auto name = preset_name(text_field(body, "name").value_or(""));
  if (!name) {
    return failure(400, text::kInvalidViewName);
  }
  preset.name = std::move(*name);
  const auto scope = preset_scope_from_text(text_field(body, "scope").value_or(""));
  if (!scope) {
    return failure(400, text::kInvalidViewScope);
  }
  preset.scope = preset_scope_text(*scope);
  // A missing config becomes JSON null and goes through the same validity check as one that was
  // sent.
  preset.config = body.value("config", nlohmann::json());
  if (!is_valid_preset_config(preset.config)) {
    return failure(400, text::kInvalidViewConfig);
  }
  // Both ids are type-checked whatever the scope, so a numeric projectId gives a 400 even for an
  // organisation view, which would drop it.
  auto organisation_id = body_id(body, "organisationId");
  auto project_id = body_id(body, "projectId");
  if (auto* refused = std::get_if<Reply>(&organisation_id)) {
    return std::move(*refused);
  }
  if (auto* refused = std::get_if<Reply>(&project_id)) {
    return std::move(*refused);
  }
  // Index 0 is the value alternative of Step; both refusals have been ruled out by now.
  const Place asked{std::get<0>(organisation_id), std::get<0>(project_id)};
  // Without this test member_place would accept an empty project id, and a project view would be
  // stored with no project.
  if (*scope == PresetScope::project && !asked.project_id) {
    return failure(400, "projectId is required");
  }
  // Organisation scope needs an administrator and discards any project id. The user and project
  // scopes need only membership of the place named, if there is one.
  Step<Place> place = *scope == PresetScope::organisation
                          ? organisation_admin_place(deps, *context.user, asked.organisation_id)
                          : member_place(deps, *context.user, asked);
  if (auto* refused = std::get_if<Reply>(&place)) {
    return std::move(*refused);
  }
  // With only projectId "p1" in the body, this stores the organisation of "p1" as found by
  // member_place.
  preset.organisation_id = std::get<Place>(place).organisation_id;
  preset.project_id = std::get<Place>(place).project_id;
  preset.created_by = context.user->id;
  auto created = deps.storage.create_table_preset(preset);
  if (!created) {
    return internal_error(deps, "saving a view", created.error());
  }
  // Replies with the row storage returned, because the local preset was never given an id or
  // timestamps.
  return success_data(preset_json(*created));
}

// The view the caller may change: 404 for one the caller cannot see (someone else's own view,
// or one shared in a place the caller does not belong to), 403 for one the caller sees but
// neither saved nor administers.
Step<TablePreset> changeable_preset(const PresetRoutesDeps& deps, const RequestContext& context) {
  const std::string id = context.params.at("id");
  auto found = deps.storage.find_table_preset(id);
  if (!found) {
    return internal_error(deps, "finding a view", found.error());
  }
  if (!*found) {
    return failure(404, text::kViewNotFound);
  }
  TablePreset& preset = **found;
  const std::string& user_id = context.user->id;
  // created_by is optional; an empty one equals no user id, so such a view has no owner.
  const bool owner = preset.created_by == user_id;
  // Stays empty for a personal view, for a shared view with no place id, and for a caller outside
  // the place.
  std::optional<Membership> membership;
  if (preset.scope == "project" && preset.project_id) {
    auto member = deps.storage.find_project_member(*preset.project_id, user_id);
    if (!member) {
      return internal_error(deps, "checking a project member", member.error());
    }
    membership = std::move(*member);
  } else if (preset.scope == "organisation" && preset.organisation_id) {
    auto member = deps.storage.find_organisation_member(*preset.organisation_id, user_id);
    if (!member) {
      return internal_error(deps, "checking an organisation member", member.error());
    }
    membership = std::move(*member);
  }
  // For a shared view membership alone counts, so someone who saved it and then left the project
  // gets a 404 as well.
  const bool visible = preset.scope == "user" ? owner : membership.has_value();
  if (!visible) {
    return failure(404, text::kViewNotFound);
  }
  // Reading membership here relies on the test above: a caller who is not the owner gets past it
  // only for a shared view, and then membership holds a value.
  if (!owner && !is_administrator(membership->permissions)) {
    return failure(403, text::kCannotChangeView);
  }
  // preset refers into the lookup result, so moving it out avoids a copy; nothing reads found
  // afterwards.
  return std::move(preset);
}

// A partial change in which name and config are each optional. The access check runs before the
// body is examined, so a caller who cannot see the view gets a 404 whatever was sent.
Reply change_preset(const PresetRoutesDeps& deps, RequestContext& context) {
  auto preset = changeable_preset(deps, context);
  if (auto* refused = std::get_if<Reply>(&preset)) {
    return std::move(*refused);
  }
  const nlohmann::json& body = context.body;
  if (!body.is_object()) {
    return failure(400, text::kBadRequest);
  }
  std::optional<std::string> name;
  // A null name means "leave it as it is". A name of another type is read as empty text and goes
  // to preset_name for its verdict.
  if (const auto typed = body.find("name"); typed != body.end() && !typed->is_null()) {
    name = preset_name(text_field(body, "name").value_or(""));
    if (!name) {
      return failure(400, text::kInvalidViewName);
    }
  }
  std::optional<nlohmann::json> config;
  // Unlike name, a null config is not skipped but goes to the validity check.
  if (const auto typed = body.find("config"); typed != body.end()) {
    if (!is_valid_preset_config(*typed)) {
      return failure(400, text::kInvalidViewConfig);
    }
    config = *typed;
  }
  // A body of {} or {"name": null} ends here, so storage is not asked for an update that changes
  // nothing.
  if (!name && !config) {
    return failure(400, text::kNothingToChange);
  }
  // An empty optional marks the part that was not sent. The id is taken from the view that passed
  // the access check.
  auto updated = deps.storage.update_table_preset(std::get<TablePreset>(preset).id, name, config);
  if (!updated) {
    return internal_error(deps, "changing a view", updated.error());
  }
  if (!*updated) {
    return failure(404, text::kViewNotFound);  // deleted in the meantime
  }
  return success_data(preset_json(**updated));
}

Reply delete_preset(const PresetRoutesDeps& deps, RequestContext& context) {
  // Uses the same gate as changing, so whoever may edit a view may also delete it.
  auto preset = changeable_preset(deps, context);
  if (auto* refused = std::get_if<Reply>(&preset)) {
    return std::move(*refused);
  }
  auto deleted = deps.storage.delete_table_preset(std::get<TablePreset>(preset).id);
  if (!deleted) {
    return internal_error(deps, "deleting a view", deleted.error());
  }
  // The view was there when the gate loaded it, so a false result means that another request
  // deleted it first.
  if (!*deleted) {
    return failure(404, text::kViewNotFound);
  }
  return success();
}

}  // namespace

// The routes require only a signed-in caller and attach no permission, so the finer checks rest
// with the handlers. Each lambda copies a struct of references, so storage and log must outlive
// the routes.
std::vector<Route> preset_routes(const PresetRoutesDeps& deps) {
  return {
      Route{"GET", "/api/data-table-presets", Access::signed_in, std::nullopt, false,
            BodyKind::none,
            [deps](RequestContext& context) { return list_presets(deps, context); }},
      Route{"POST", "/api/data-table-presets", Access::signed_in, std::nullopt, false,
            BodyKind::json, [deps](RequestContext& context) { return save_preset(deps, context); }},
      Route{"PATCH", "/api/data-table-presets/{id}", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return change_preset(deps, context); }},
      Route{"DELETE", "/api/data-table-presets/{id}", Access::signed_in, std::nullopt, false,
            BodyKind::none,
            [deps](RequestContext& context) { return delete_preset(deps, context); }},
  };
}

}  // namespace ostrel::service
