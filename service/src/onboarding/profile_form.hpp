#pragma once

// The first-run wizard's profile: names of at least two characters (trimmed), and limits on
// every field so that nothing unbounded reaches the database or other people's screens.

#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include "auth/sign_in_form.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

namespace text {
inline constexpr std::string_view kNameTooShort = "Must be at least 2 characters";
inline constexpr std::string_view kFieldOver100 = "Must be at most 100 characters";
inline constexpr std::string_view kFieldOver40 = "Must be at most 40 characters";
}  // namespace text

std::variant<ProfileChange, FieldErrors> parse_profile_form(const nlohmann::json& body);

}  // namespace ostrel::service
