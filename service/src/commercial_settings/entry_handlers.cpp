/*
 * Creates, changes, deletes and switches setting entries of whichever kind the route names, and
 * turns each outcome into a reply. The public handlers form two families: one takes the
 * organisation or project from the body or the stored entry and checks the caller's right to
 * write, the other works on the project in the request context and leaves rights to its route.
 * Both end in the same inner functions, which assume that rights are settled and take their reply
 * keys and wording from the kind.
 */
#include "commercial_settings/entry_handlers.hpp"

#include "auth/account_forms.hpp"
#include "commercial_settings/setting_kinds.hpp"
#include "commercial_settings/settings_defaults.hpp"
#include "commercial_settings/settings_forms.hpp"
#include "commercial_settings/settings_json.hpp"
#include "storage/settings_store.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kIdTaken = "This id is already in use";

// Callers deal with done before they come here, so it shares the 404 only to complete the switch.
// A taken code is worded as a cost type for that kind and as a tax rate for every other.
Reply write_refusal(SettingKind kind, EntryWrite outcome) {
  switch (outcome) {
    case EntryWrite::id_taken:
      return failure(409, kIdTaken);
    case EntryWrite::code_taken:
      return failure(409,
                     "A " + std::string(kind == SettingKind::cost_type ? "cost type" : "tax rate") +
                         " with this code already exists");
    case EntryWrite::missing:
    case EntryWrite::done:
      break;
  }
  return failure(404, not_found_text(kind));
}

Reply create_in(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                const SettingsScope& scope, const nlohmann::json& body) {
  auto id = parse_new_id(body);
  if (auto* problem = std::get_if<SettingsProblem>(&id)) {
    return failure(400, problem->message);
  }
  // Organisation and project are set from the checked scope before the body is parsed over the
  // entry. A scope without a project leaves project_id empty, which makes the entry an
  // organisation template.
  SettingEntry blank;
  blank.kind = kind;
  blank.id = std::get<std::string>(id);
  blank.organisation_id = scope.organisation_id;
  if (scope.project) {
    blank.project_id = scope.project->id;
  }
  auto form = parse_entry(body, std::move(blank));
  if (auto* problem = std::get_if<SettingsProblem>(&form)) {
    return failure(400, problem->message);
  }
  const SettingEntry& entry = std::get<SettingEntry>(form);
  SettingsStore store(deps.storage);
  auto created = store.create_entry(entry);
  if (!created) {
    return settings_error(deps, "creating an entry", created.error());
  }
  if (*created != EntryWrite::done) {
    return write_refusal(kind, *created);
  }
  // Read back so the reply shows the stored row. A failed read and an entry already gone both end
  // in settings_error; the second needs an error made here, as the store gave none.
  auto stored = store.find_entry(entry.id);
  if (!stored || !*stored) {
    return settings_error(deps, "reading an entry",
                          stored ? make_error("created entry is gone") : stored.error());
  }
  return success({{std::string(kind_texts(kind).reply_key), entry_json(**stored)},
                  {"message", added_text(kind)}});
}

// stored must be an entry the caller may change. It is the base the body is parsed over, its id is
// used to read the row back, and its kind picks the reply key and texts.
Reply update_found(const CommercialSettingsRoutesDeps& deps, const SettingEntry& stored,
                   const nlohmann::json& body) {
  auto form = parse_entry(body, stored);
  if (auto* problem = std::get_if<SettingsProblem>(&form)) {
    return failure(400, problem->message);
  }
  SettingsStore store(deps.storage);
  auto updated = store.update_entry(std::get<SettingEntry>(form));
  if (!updated) {
    return settings_error(deps, "updating an entry", updated.error());
  }
  if (*updated != EntryWrite::done) {
    return write_refusal(stored.kind, *updated);
  }
  auto fresh = store.find_entry(stored.id);
  if (!fresh || !*fresh) {
    return settings_error(deps, "reading an entry",
                          fresh ? make_error("updated entry is gone") : fresh.error());
  }
  return success({{std::string(kind_texts(stored.kind).reply_key), entry_json(**fresh)},
                  {"message", updated_text(stored.kind)}});
}

Reply delete_found(const CommercialSettingsRoutesDeps& deps, const SettingEntry& stored) {
  SettingsStore store(deps.storage);
  auto removed = store.delete_entry(stored.id);
  if (!removed) {
    return settings_error(deps, "deleting an entry", removed.error());
  }
  // A false value is no store error but means that nothing was deleted, as when the entry went
  // away between the lookup and this call.
  if (!*removed) {
    return failure(404, not_found_text(stored.kind));
  }
  return success({{"message", deleted_text(stored.kind)}});
}

// Serves both levels: a scope without a project gives nullopt and so organisation templates. The
// reply lists what create_missing_entries returns, with no second read.
Reply defaults_in(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                  const SettingsScope& scope) {
  const std::optional<std::string> project_id =
      scope.project ? std::optional<std::string>(scope.project->id) : std::nullopt;
  SettingsStore store(deps.storage);
  auto created =
      store.create_missing_entries(default_entries(kind, scope.organisation_id, project_id));
  if (!created) {
    return settings_error(deps, "creating defaults", created.error());
  }
  return success({{std::string(kind_texts(kind).list_key), entries_json(*created)},
                  {"message", defaults_text(kind)}});
}

Reply activate_in(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                  const Project& project, const nlohmann::json& body) {
  const std::string entry_id = string_field(body, kind_texts(kind).activation_id);
  const auto active = active_flag(body);
  // Tests whether a flag was given, not its value: false passes here and switches the entry off
  // further down.
  if (!active) {
    return failure(400, "isActive must be true or false");
  }
  SettingsStore store(deps.storage);
  // The id comes straight from the body, so the entry found may be of another kind, another
  // organisation or a project's own; each of these gets the same 404 as an unknown id.
  auto entry = store.find_entry(entry_id);
  if (!entry) {
    return settings_error(deps, "finding an entry", entry.error());
  }
  // Only the templates of the project's own organisation are switched per project.
  if (!*entry || (*entry)->kind != kind || (*entry)->project_id ||
      (*entry)->organisation_id != project.organisation_id) {
    return failure(404, not_found_text(kind));
  }
  if (auto done = store.set_activation(project.id, entry_id, *active); !done) {
    return settings_error(deps, "switching an entry", done.error());
  }
  return success({{"message", activation_text(kind, *active)}});
}

// The stored entry of that kind named by the path, or 404.
std::variant<SettingEntry, Reply> entry_in_path(const CommercialSettingsRoutesDeps& deps,
                                                SettingKind kind, const RequestContext& context) {
  SettingsStore store(deps.storage);
  auto entry = store.find_entry(context.params.at("id"));
  if (!entry) {
    return settings_error(deps, "finding an entry", entry.error());
  }
  // The lookup goes by id alone, so the kind has to be compared here: a contract type's id on the
  // tax rate path is a 404.
  if (!*entry || (*entry)->kind != kind) {
    return failure(404, not_found_text(kind));
  }
  return std::move(**entry);
}

// The entry named by the path, for a caller who may change it.
std::variant<SettingEntry, Reply> writable_entry(const CommercialSettingsRoutesDeps& deps,
                                                 SettingKind kind, const RequestContext& context) {
  auto entry = entry_in_path(deps, kind, context);
  if (auto* refused = std::get_if<Reply>(&entry)) {
    return std::move(*refused);
  }
  const SettingEntry& found = std::get<SettingEntry>(entry);
  // Rights are checked against the entry's own organisation and project, not against ids sent in
  // the body. found points into entry, so entry is returned only after its last use.
  auto scope = writable_entry_scope(deps, *context.user, found.organisation_id, found.project_id,
                                    not_found_text(kind));
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  return entry;
}

// The entry named by the path when it is the path project's own.
std::variant<SettingEntry, Reply> own_project_entry(const CommercialSettingsRoutesDeps& deps,
                                                    SettingKind kind,
                                                    const RequestContext& context) {
  auto entry = entry_in_path(deps, kind, context);
  if (auto* found = std::get_if<SettingEntry>(&entry)) {
    // project_id is optional, and an empty optional never equals an id, so organisation templates
    // are refused along with other projects' entries. A Reply from entry_in_path skips this test
    // and is returned as it is.
    if (found->project_id != context.project->id) {
      return failure(404, not_found_text(kind));
    }
  }
  return entry;
}

// A body's `organisationId`, when given, must be the path project's.
std::optional<Reply> refuse_other_organisation(const RequestContext& context) {
  // An empty value passes. For a path project of organisation O1, a body naming O2 gets 404, while
  // one naming O1 gives nullopt, which tells the caller to go on.
  const std::string organisation_id = string_field(context.body, "organisationId");
  if (!organisation_id.empty() && organisation_id != context.project->organisation_id) {
    return failure(404, "Project not found");
  }
  return std::nullopt;
}

}  // namespace

// With allow_project false a projectId in the body is ignored and the entry becomes an
// organisation template; budget_code_routes passes false for cost types, contract_settings_routes
// true for its lists.
Reply create_entry_from_body(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                             RequestContext& context, bool allow_project) {
  auto scope = writable_scope(deps, *context.user, string_field(context.body, "organisationId"),
                              allow_project ? string_field(context.body, "projectId") : "");
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  return create_in(deps, kind, std::get<SettingsScope>(scope), context.body);
}

Reply update_entry_by_id(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                         RequestContext& context) {
  auto entry = writable_entry(deps, kind, context);
  if (auto* refused = std::get_if<Reply>(&entry)) {
    return std::move(*refused);
  }
  return update_found(deps, std::get<SettingEntry>(entry), context.body);
}

Reply delete_entry_by_id(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                         RequestContext& context) {
  auto entry = writable_entry(deps, kind, context);
  if (auto* refused = std::get_if<Reply>(&entry)) {
    return std::move(*refused);
  }
  return delete_found(deps, std::get<SettingEntry>(entry));
}

// A projectId in the body is not read here; a project gets its defaults through
// create_project_defaults.
Reply create_defaults_from_body(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                                RequestContext& context) {
  auto scope =
      writable_scope(deps, *context.user, string_field(context.body, "organisationId"), "");
  if (auto* refused = std::get_if<Reply>(&scope)) {
    return std::move(*refused);
  }
  return defaults_in(deps, kind, std::get<SettingsScope>(scope));
}

Reply activate_from_body(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                         RequestContext& context) {
  auto gate = writable_project(deps, *context.user, string_field(context.body, "projectId"));
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  return activate_in(deps, kind, std::get<ProjectGate>(gate).project, context.body);
}

// This and the project handlers below dereference context.project unchecked, so they need a route
// that sets it. They do not check rights either: contract_settings_routes does so with
// may_set_up_contracts before it calls create_project_defaults.
Reply create_project_entry(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                           RequestContext& context) {
  if (auto refused = refuse_other_organisation(context)) {
    return std::move(*refused);
  }
  return create_in(deps, kind, SettingsScope{context.project->organisation_id, *context.project},
                   context.body);
}

// own_project_entry takes the place of writable_entry here, so an organisation template cannot be
// changed through a project's path.
Reply update_project_entry(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                           RequestContext& context) {
  auto entry = own_project_entry(deps, kind, context);
  if (auto* refused = std::get_if<Reply>(&entry)) {
    return std::move(*refused);
  }
  return update_found(deps, std::get<SettingEntry>(entry), context.body);
}

Reply delete_project_entry(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                           RequestContext& context) {
  auto entry = own_project_entry(deps, kind, context);
  if (auto* refused = std::get_if<Reply>(&entry)) {
    return std::move(*refused);
  }
  return delete_found(deps, std::get<SettingEntry>(entry));
}

Reply create_project_defaults(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                              RequestContext& context) {
  if (auto refused = refuse_other_organisation(context)) {
    return std::move(*refused);
  }
  return defaults_in(deps, kind, SettingsScope{context.project->organisation_id, *context.project});
}

// Unlike create_project_entry, this compares no organisationId from the body; activate_in holds
// the template's organisation against the project's instead.
Reply activate_in_project(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                          RequestContext& context) {
  return activate_in(deps, kind, *context.project, context.body);
}

}  // namespace ostrel::service
