/*
 * Turns the JSON body of a project form into values ready to store, or into the text of the first
 * problem met. Both parsers ask sent whether a field came at all, read it through text_value, and
 * return at the first failed check. A new project gets a full set of fields with defaults filled
 * in, while an edit gives a patch of only what was sent. The edit is also given the stored fields,
 * so that its two dates can be judged as a pair.
 */
#include "projects/project_form.hpp"

#include "core/text.hpp"

namespace ostrel::service {

namespace {

constexpr std::size_t kMinNameCharacters = 2;
constexpr std::size_t kMaxNameCharacters = 50;
constexpr std::size_t kMaxValueCharacters = 50;
constexpr std::size_t kMaxCodeCharacters = 50;
constexpr std::size_t kMaxDescriptionCharacters = 500;
constexpr std::size_t kMaxCurrencyLetters = 5;

// A field sent as null counts as sent, which is how an edit clears a value. A body that is not an
// object sends nothing.
bool sent(const nlohmann::json& body, std::string_view name) {
  return body.is_object() && body.contains(name);
}

// A sent text field: trimmed, empty (or null) as nothing; a number as its digits.
std::optional<std::string> text_value(const nlohmann::json& body, std::string_view name) {
  // at throws when the name is missing, so callers ask sent first.
  const nlohmann::json& value = body.at(std::string(name));
  std::string text;
  if (value.is_string()) {
    text = trimmed(value.get_ref<const std::string&>());
  } else if (value.is_number()) {
    // A boolean, array or object leaves the text empty, so it reads as no value and not as an
    // error.
    text = value.dump();
  }
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::optional<ProjectFormProblem> check_name(const std::string& name) {
  // Answered before the length check, so an empty name gets its own message and not the too-short
  // one.
  if (name.empty()) {
    return text::kProjectNameRequired;
  }
  return length_problem(name, kMaxNameCharacters, text::kProjectNameTooLong, kMinNameCharacters,
                        text::kProjectNameTooShort);
}

// Accepts one to five ASCII letters and raises them to upper case: "aud" gives "AUD", while "A$"
// is refused.
std::variant<std::string, ProjectFormProblem> clean_currency(const std::string& typed) {
  if (typed.empty() || typed.size() > kMaxCurrencyLetters) {
    return text::kInvalidCurrency;
  }
  std::string currency;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z') {
      currency.push_back(static_cast<char>(c - 'a' + 'A'));
    } else if (c >= 'A' && c <= 'Z') {
      currency.push_back(c);
    } else {
      return text::kInvalidCurrency;
    }
  }
  return currency;
}

// A value that is absent, null or not a string counts as none.
std::optional<std::string> stored_text(const nlohmann::json& fields, std::string_view name) {
  if (!fields.is_object()) {
    return std::nullopt;
  }
  const auto found = fields.find(name);
  return found != fields.end() && found->is_string() ? std::optional(found->get<std::string>())
                                                     : std::nullopt;
}

}  // namespace

bool is_calendar_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  // Once every place but the two dashes is known to be a digit, number can do its sums without
  // checking again.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  // The month must be within 1 to 12 before it is used as an index into kDays.
  if (year < 1 || month < 1 || month > 12 || day < 1) {
    return false;
  }
  // 2024 divides by 4 and not by 100, so February allows 28 + 1 = 29 days; 1900 divides by 100 but
  // not by 400, so it stays at 28.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::variant<NewProjectForm, ProjectFormProblem> parse_new_project(const nlohmann::json& body) {
  NewProjectForm form;
  form.fields = nlohmann::json::object();
  // A missing, null or blank name all become empty here, and check_name then asks for one.
  form.name = sent(body, "name") ? text_value(body, "name").value_or("") : "";
  if (auto problem = check_name(form.name)) {
    return *problem;
  }
  if (sent(body, "organisationId") && body.at("organisationId").is_string()) {
    form.organisation_id = body.at("organisationId").get<std::string>();
  }
  const auto value = sent(body, "projectValue") ? text_value(body, "projectValue") : std::nullopt;
  if (auto problem = value ? length_problem(*value, kMaxValueCharacters, text::kProjectValueTooLong)
                           : std::nullopt) {
    return *problem;
  }
  // The key is written even without a value, as null.
  form.fields["projectValue"] = value ? nlohmann::json(*value) : nlohmann::json();
  const auto typed_currency =
      sent(body, "projectCurrency") ? text_value(body, "projectCurrency") : std::nullopt;
  // A currency left out or blank becomes AUD here, whereas parse_project_details refuses a blank
  // one.
  auto currency = clean_currency(typed_currency.value_or("AUD"));
  if (auto* problem = std::get_if<ProjectFormProblem>(&currency)) {
    return *problem;
  }
  form.fields["projectCurrency"] = std::get<std::string>(currency);
  return form;
}

std::variant<ProjectDetailsForm, ProjectFormProblem> parse_project_details(
    const nlohmann::json& body, const nlohmann::json& stored_fields) {
  ProjectDetailsForm form;
  if (sent(body, "name")) {
    const std::string name = text_value(body, "name").value_or("");
    if (auto problem = check_name(name)) {
      return *problem;
    }
    form.name = name;
  }
  struct Limited {
    std::string_view field;
    std::size_t limit;
    std::string_view problem;
  };
  for (const Limited& limited :
       {Limited{"projectValue", kMaxValueCharacters, text::kProjectValueTooLong},
        Limited{"projectCode", kMaxCodeCharacters, text::kProjectCodeTooLong},
        Limited{"description", kMaxDescriptionCharacters, text::kProjectDescriptionTooLong}}) {
    if (!sent(body, limited.field)) {
      continue;
    }
    const auto value = text_value(body, limited.field);
    if (auto problem =
            value ? length_problem(*value, limited.limit, limited.problem) : std::nullopt) {
      return *problem;
    }
    form.changes[std::string(limited.field)] = value ? nlohmann::json(*value) : nlohmann::json();
  }
  if (sent(body, "projectCurrency")) {
    // A blank currency turns into an empty string, which clean_currency refuses: an edit can
    // change the currency but not clear it.
    auto currency = clean_currency(text_value(body, "projectCurrency").value_or(""));
    if (auto* problem = std::get_if<ProjectFormProblem>(&currency)) {
      return *problem;
    }
    form.changes["projectCurrency"] = std::get<std::string>(currency);
  }
  // Both dates start as stored and are replaced by those sent, so the last check sees the pair as
  // it will be after saving. With a stored start of 2024-05-01, sending only the end 2024-04-30 is
  // refused.
  std::optional<std::string> start = stored_text(stored_fields, "projectStartDate");
  std::optional<std::string> end = stored_text(stored_fields, "projectEndDate");
  for (const auto& [field, kept] : {std::pair{std::string_view("projectStartDate"), &start},
                                    std::pair{std::string_view("projectEndDate"), &end}}) {
    if (!sent(body, field)) {
      continue;
    }
    const nlohmann::json& value = body.at(std::string(field));
    // text_value would read a boolean as a cleared date, so other types are turned away before it
    // is called.
    if (!value.is_null() && !value.is_string()) {
      return text::kInvalidDate;
    }
    const auto date = text_value(body, field);
    if (date && !is_calendar_date(*date)) {
      return text::kInvalidDate;
    }
    *kept = date;
    form.changes[std::string(field)] = date ? nlohmann::json(*date) : nlohmann::json();
  }
  // Both dates are YYYY-MM-DD, so they compare as text.
  if ((sent(body, "projectStartDate") || sent(body, "projectEndDate")) && start && end &&
      *end < *start) {
    return text::kEndBeforeStart;
  }
  return form;
}

}  // namespace ostrel::service
