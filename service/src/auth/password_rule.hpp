#pragma once

// The strength rule for passwords people choose (sign-up and reset). Sign-in never applies it:
// existing passwords are checked, not judged.

#include <optional>
#include <string_view>

namespace ostrel::service {

enum class SpecialCharacter { required, not_required };

namespace text {
inline constexpr std::string_view kPasswordTooShort = "Password must be at least 8 characters";
inline constexpr std::string_view kPasswordNeedsUppercase =
    "Password must contain at least one uppercase letter";
inline constexpr std::string_view kPasswordNeedsLowercase =
    "Password must contain at least one lowercase letter";
inline constexpr std::string_view kPasswordNeedsNumber =
    "Password must contain at least one number";
inline constexpr std::string_view kPasswordNeedsSpecial =
    "Password must contain at least one special character";
}  // namespace text

// The message of the first part of the rule the password breaks, in the order the forms show
// them; nothing when it meets the rule. Length counts characters, not bytes.
std::optional<std::string_view> password_rule_problem(std::string_view password,
                                                      SpecialCharacter special);

}  // namespace ostrel::service
