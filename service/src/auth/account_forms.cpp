/*
 * Turns the JSON bodies of the account calls into typed forms or into field errors. Each parser
 * reads its fields through string_field, so a missing or wrongly typed field becomes an empty
 * string and fails the same checks as bad text. Sign-up and the new password form gather problems
 * field by field, so one answer can name several; the verification form has a single check.
 */
#include "auth/account_forms.hpp"

#include <algorithm>

#include "auth/password_rule.hpp"
#include "core/random_ids.hpp"

namespace ostrel::service {

std::string string_field(const nlohmann::json& body, std::string_view name) {
  if (!body.is_object()) {
    return {};
  }
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::variant<SignInForm, FieldErrors> parse_sign_up_form(const nlohmann::json& body) {
  FieldErrors errors;
  SignInForm form;
  form.email = normalise_email(string_field(body, "email"));
  if (!is_valid_email(form.email)) {
    errors["email"].emplace_back(text::kInvalidEmail);
  }
  form.password = string_field(body, "password");
  if (auto problem = password_rule_problem(form.password, SpecialCharacter::required)) {
    errors["password"].emplace_back(*problem);
  }
  if (!errors.empty()) {
    return errors;
  }
  // value() throws on JSON that is not an object, hence the test before it.
  form.return_to =
      safe_return_path(body.is_object() ? body.value("returnTo", nlohmann::json()) : nullptr);
  return form;
}

std::variant<NewPasswordForm, FieldErrors> parse_new_password_form(const nlohmann::json& body) {
  FieldErrors errors;
  NewPasswordForm form;
  form.token = string_field(body, "token");
  form.password = string_field(body, "password");
  if (auto problem = password_rule_problem(form.password, SpecialCharacter::not_required)) {
    errors["password"].emplace_back(*problem);
  }
  // A confirmation that is missing or not a string reads as "", so it counts as a mismatch with a
  // password that was typed.
  if (string_field(body, "confirmPassword") != form.password) {
    errors["confirmPassword"].emplace_back(text::kPasswordsDontMatch);
  }
  if (!is_random_token(form.token)) {
    errors["token"].emplace_back(text::kResetLinkInvalid);
  }
  if (!errors.empty()) {
    return errors;
  }
  return form;
}

std::variant<VerificationForm, FieldErrors> parse_verification_form(const nlohmann::json& body) {
  VerificationForm form;
  form.code = string_field(body, "token");
  // Only ASCII digits count, and the code stays text so leading zeros survive: "012345" passes,
  // "12345" and "12 456" do not.
  if (form.code.size() != 6 || !std::all_of(form.code.begin(), form.code.end(),
                                            [](char c) { return c >= '0' && c <= '9'; })) {
    return FieldErrors{{"token", {std::string(text::kCodeNotSixDigits)}}};
  }
  form.email = normalise_email(string_field(body, "email"));
  return form;
}

}  // namespace ostrel::service
