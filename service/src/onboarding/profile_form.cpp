/*
 * Reads the wizard's profile from a JSON body and returns either the whole change or the errors by
 * field name. All fields are checked before it returns, so the user sees every problem at once.
 */
#include "onboarding/profile_form.hpp"

#include "auth/account_forms.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

namespace ostrel::service {

std::variant<ProfileChange, FieldErrors> parse_profile_form(const nlohmann::json& body) {
  FieldErrors errors;
  ProfileChange change;
  // Each value points into change, so the loop fills it directly. A minimum of 0 makes a field
  // optional, so only the two names can be too short.
  struct Field {
    std::string_view name;
    std::string* value;
    std::size_t minimum;
    std::size_t maximum;
    std::string_view too_long;
  };
  const Field fields[] = {
      {"firstName", &change.first_name, 2, 100, text::kFieldOver100},
      {"lastName", &change.last_name, 2, 100, text::kFieldOver100},
      {"jobTitle", &change.job_title, 0, 100, text::kFieldOver100},
      {"phoneNumber", &change.phone, 0, 40, text::kFieldOver40},
  };
  for (const Field& field : fields) {
    *field.value = trimmed(string_field(body, field.name));
    const std::size_t length = character_count(*field.value);
    if (length < field.minimum) {
      errors[std::string(field.name)].emplace_back(text::kNameTooShort);
    } else if (length > field.maximum) {
      errors[std::string(field.name)].emplace_back(field.too_long);
    }
  }
  if (!errors.empty()) {
    return errors;
  }
  // Only a JSON true completes the wizard; "true", 1 or a missing key count as false.
  change.complete_onboarding = body.is_object() && body.contains("complete") &&
                               body["complete"].is_boolean() && body["complete"].get<bool>();
  return change;
}

}  // namespace ostrel::service
