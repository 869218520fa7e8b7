#pragma once

// The sign-in request as the service accepts it: the e-mail address normalised and checked, the
// password present, and the page to return to reduced to a path inside the application.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel::service {

struct SignInForm {
  std::string email;  // trimmed and lower-cased
  std::string password;
  std::string return_to;  // always a path inside the application
};

// Field name to its messages, in the order the client shows them.
using FieldErrors = std::map<std::string, std::vector<std::string>>;

namespace text {
inline constexpr std::string_view kInvalidEmail = "Invalid email address";
inline constexpr std::string_view kPasswordRequired = "Password is required";
}  // namespace text

std::variant<SignInForm, FieldErrors> parse_sign_in_form(const nlohmann::json& body);

std::string normalise_email(std::string_view email);
bool is_valid_email(std::string_view email);

// `return_to` when it names a page of this application, else "/". Anything a browser could read
// as another host ("//host", "/\host", control characters it strips) is refused.
std::string safe_return_path(const nlohmann::json& return_to);

// {"success": false, "form": {"errors": {...}}} with status 400.
nlohmann::json form_errors_body(const FieldErrors& errors);

}  // namespace ostrel::service
