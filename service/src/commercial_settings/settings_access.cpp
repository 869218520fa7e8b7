/*
 * Decides whether a caller may change commercial settings, and in which organisation or project.
 * The scope functions return either the scope to write in or the finished refusal, which the
 * caller passes on as it is. A project id leads to the project gate; without one, the caller's
 * place in the organisation decides. The last two functions test a permissions object that has
 * already been loaded.
 */
#include "commercial_settings/settings_access.hpp"

#include "core/log.hpp"
#include "organisations/organisation_access.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

// A const at namespace scope is private to its file by default; the extern declaration in the
// header makes this one visible to the route files.
const PermissionRequirement kManageTools{"tools", "can_manage_tools"};

// The stored error goes to the log only; the client gets the general 500 text.
Reply settings_error(const CommercialSettingsRoutesDeps& deps, std::string_view what,
                     const Error& error) {
  deps.log.error("commercial settings: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

std::variant<ProjectGate, Reply> writable_project(const CommercialSettingsRoutesDeps& deps,
                                                  const User& caller,
                                                  const std::string& project_id) {
  return project_gate(deps.storage, deps.log, project_id, caller,
                      ProjectGateRules{kManageTools, true});
}

std::variant<SettingsScope, Reply> writable_scope(const CommercialSettingsRoutesDeps& deps,
                                                  const User& caller,
                                                  const std::string& organisation_id,
                                                  const std::string& project_id) {
  if (!project_id.empty()) {
    auto gate = writable_project(deps, caller, project_id);
    if (auto* refused = std::get_if<Reply>(&gate)) {
      return std::move(*refused);
    }
    Project& project = std::get<ProjectGate>(gate).project;
    // A project of another organisation gets the same 404 as a missing one, so the reply does not
    // tell that it exists.
    if (!organisation_id.empty() && organisation_id != project.organisation_id) {
      return failure(404, "Project not found");
    }
    // Braces evaluate from left to right, so the organisation id is copied before the project is
    // moved from. Swapping the two would read a moved-from project.
    return SettingsScope{project.organisation_id, std::move(project)};
  }
  auto access = organisation_access(deps.storage, deps.log, organisation_id, caller, kManageTools);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  return SettingsScope{std::get<OrganisationAccess>(access).organisation.id, std::nullopt};
}

std::variant<SettingsScope, Reply> writable_entry_scope(
    const CommercialSettingsRoutesDeps& deps, const User& caller,
    const std::string& organisation_id, const std::optional<std::string>& project_id,
    std::string_view not_found) {
  if (project_id) {
    // Passes the entry's own not_found text to the gate, so that a refusal can speak of the entry
    // and not of the project.
    auto gate = project_gate(deps.storage, deps.log, *project_id, caller,
                             ProjectGateRules{kManageTools, true, not_found});
    if (auto* refused = std::get_if<Reply>(&gate)) {
      return std::move(*refused);
    }
    Project& project = std::get<ProjectGate>(gate).project;
    return SettingsScope{project.organisation_id, std::move(project)};
  }
  auto membership = deps.storage.find_organisation_member(organisation_id, caller.id);
  // Two layers to unwrap: the outer one fails when storage does (500), the inner one is empty when
  // the caller is not a member (404).
  if (!membership) {
    return settings_error(deps, "checking a member", membership.error());
  }
  if (!*membership) {
    return failure(404, not_found);
  }
  // Checked after membership, so only a member can get the 403, which admits that the entry
  // exists.
  if (!holds_permission((*membership)->permissions, kManageTools.module, kManageTools.code)) {
    return failure(403, text::kNoPermission);
  }
  return SettingsScope{organisation_id, std::nullopt};
}

bool may_set_up_contracts(const nlohmann::json& permissions) {
  return holds_permission(permissions, kManageTools.module, kManageTools.code) ||
         holds_permission(permissions, "contracts", "can_create_contracts");
}

// The manage code is enough by itself; a role does not need the view code as well.
bool may_view_tools(const nlohmann::json& permissions) {
  return holds_permission(permissions, "tools", "can_view_tools") ||
         holds_permission(permissions, kManageTools.module, kManageTools.code);
}

}  // namespace ostrel::service
