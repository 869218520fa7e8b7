#pragma once

// Who may change which settings. Organisation templates: a member of the organisation holding
// its `tools`/`can_manage_tools`. A project's own entries, activation and overrides: a member
// of the project holding the project's `tools`/`can_manage_tools`, the project not archived.
// An entry reached by its id answers "not found" to anyone outside its organisation or project.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commercial_settings/commercial_settings_routes.hpp"
#include "directory/project_gate.hpp"
#include "http/envelope.hpp"
#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

extern const PermissionRequirement kManageTools;

struct SettingsScope {
  std::string organisation_id;
  std::optional<Project> project;  // set for a project's own entries
};

Reply settings_error(const CommercialSettingsRoutesDeps& deps, std::string_view what,
                     const Error& error);

// The organisation's templates, or with a project id that project's own entries (which must
// then be of the organisation named, when one is).
std::variant<SettingsScope, Reply> writable_scope(const CommercialSettingsRoutesDeps& deps,
                                                  const User& caller,
                                                  const std::string& organisation_id,
                                                  const std::string& project_id);

// The scope of a stored entry, for a caller who may change it.
std::variant<SettingsScope, Reply> writable_entry_scope(
    const CommercialSettingsRoutesDeps& deps, const User& caller,
    const std::string& organisation_id, const std::optional<std::string>& project_id,
    std::string_view not_found);

// A project whose settings the caller may change.
std::variant<ProjectGate, Reply> writable_project(const CommercialSettingsRoutesDeps& deps,
                                                  const User& caller,
                                                  const std::string& project_id);

// Project page data: the project's `tools` view or manage code.
bool may_view_tools(const nlohmann::json& permissions);

// A project's first contract settings (defaults, activation): the project's `tools` manage code
// or `contracts`/`can_create_contracts`.
bool may_set_up_contracts(const nlohmann::json& permissions);

}  // namespace ostrel::service
