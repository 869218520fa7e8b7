#pragma once

// Permission sets: JSON objects from a module key to the list of permission codes held in it,
// e.g. {"contracts": ["can_view_contracts", "can_create_contracts"]}.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ostrel::service {

struct PermissionRequirement {
  std::string module;
  std::string code;
};

bool holds_permission(const nlohmann::json& permission_set, std::string_view module,
                      std::string_view code);

// Every module key with every code the service knows: the set of a project's or an
// organisation's owner (and of the demo account).
nlohmann::json full_project_permissions();
nlohmann::json full_organisation_permissions();

}  // namespace ostrel::service
