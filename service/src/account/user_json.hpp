#pragma once

// The user object every call sends: {id, email, firstName, lastName, jobTitle, phoneNumber,
// dateOfBirth, avatarUrl, organisationId, verified}, absent values as null.

#include <nlohmann/json.hpp>
#include <string>

#include "storage/rows.hpp"

namespace ostrel::service {

// Where a user's picture is served to signed-in users.
std::string avatar_url(const std::string& user_id);

nlohmann::json user_json(const User& user);

}  // namespace ostrel::service
