#pragma once

// The pieces of organisation and project context that several replies share, in the shape the
// client reads them.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "storage/rows.hpp"

namespace ostrel::service {

nlohmann::json optional_text_json(const std::optional<std::string>& value);
std::string_view account_type_name(AccountType type);

// A value kept in the project's fields, or null.
nlohmann::json project_field(const Project& project, std::string_view name);
// {latitude, longitude, streetAddress1, city, state, postalCode, country}, or null when the
// project has no address.
nlohmann::json project_location(const Project& project);

// {templateId, templateName, isAdministrator} of a membership.
nlohmann::json member_access(const Membership& membership);

}  // namespace ostrel::service
