#pragma once

// For calls that name their organisation in the body rather than the path: the same answers
// the authoriser gives (404 unknown, 403 for a non-member or a missing code).

#include <optional>
#include <string>
#include <variant>

#include "access/permissions.hpp"
#include "http/envelope.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct OrganisationAccess {
  Organisation organisation;
  Membership membership;
};

std::variant<OrganisationAccess, Reply> organisation_access(
    Storage& storage, Log& log, const std::string& organisation_id, const User& user,
    const std::optional<PermissionRequirement>& permission);

}  // namespace ostrel::service
