#pragma once

// The forms of the account calls besides sign-in: sign-up, the new password of a reset, and the
// e-mail verification code. Each gives the normalised fields, or the field errors in the shape
// form_errors_body sends.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "auth/sign_in_form.hpp"

namespace ostrel::service {

namespace text {
inline constexpr std::string_view kPasswordsDontMatch = "Passwords don't match";
inline constexpr std::string_view kResetLinkInvalid = "This reset link is invalid or has expired";
inline constexpr std::string_view kCodeNotSixDigits = "Verification code must be 6 digits";
inline constexpr std::string_view kCodeInvalid = "Invalid or expired verification code";
}  // namespace text

// Sign-up: a valid address and a password that meets the whole rule. Same shape as sign-in.
std::variant<SignInForm, FieldErrors> parse_sign_up_form(const nlohmann::json& body);

struct NewPasswordForm {
  std::string token;
  std::string password;
};

// The rule without the special character, the confirmation equal to the password, and a token
// of the form reset links carry (whether it is still valid is for the caller to find out).
std::variant<NewPasswordForm, FieldErrors> parse_new_password_form(const nlohmann::json& body);

struct VerificationForm {
  std::string email;  // normalised; may still be invalid, which fails like a wrong code
  std::string code;
};

std::variant<VerificationForm, FieldErrors> parse_verification_form(const nlohmann::json& body);

// The string field, or "" when it is absent or not a string.
std::string string_field(const nlohmann::json& body, std::string_view name);

}  // namespace ostrel::service
