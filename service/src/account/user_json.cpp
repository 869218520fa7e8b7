/*
 * Builds the JSON form of a user row, working out the picture's address from the user id, so the
 * address stays the same when the picture is replaced.
 */
#include "account/user_json.hpp"

namespace ostrel::service {

namespace {

nlohmann::json optional_text(const std::optional<std::string>& value) {
  // A default-constructed json is null, so the key stays in the object.
  return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

std::string avatar_url(const std::string& user_id) { return "/api/users/" + user_id + "/avatar"; }

nlohmann::json user_json(const User& user) {
  return {{"id", user.id},
          {"email", user.email},
          {"firstName", user.first_name},
          {"lastName", user.last_name},
          {"jobTitle", user.job_title},
          {"phoneNumber", user.phone},
          {"dateOfBirth", optional_text(user.date_of_birth)},
          {"avatarUrl", user.has_avatar ? nlohmann::json(avatar_url(user.id)) : nlohmann::json()},
          {"organisationId", optional_text(user.organisation_id)},
          {"verified", user.verified}};
}

}  // namespace ostrel::service
