#pragma once

// For directory calls that name their project in the body or the query, or reach it through a
// record of it: the answers the authoriser gives project routes (404 for an unknown project,
// 403 for a non-member, a missing permission code or a write to an archived project).

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "access/permissions.hpp"
#include "http/envelope.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct ProjectGate {
  Project project;
  Organisation organisation;
  nlohmann::json permissions;  // the caller's set in the project
};

struct ProjectGateRules {
  std::optional<PermissionRequirement> permission;
  bool write = false;
  // When set, a caller outside the project is told that the thing is not found (404 with this
  // text), so that its existence is not given away.
  std::string_view outsider_text = {};
};

std::variant<ProjectGate, Reply> project_gate(Storage& storage, Log& log,
                                              const std::string& project_id, const User& caller,
                                              const ProjectGateRules& rules);

}  // namespace ostrel::service
