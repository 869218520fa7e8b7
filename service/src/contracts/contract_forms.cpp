/*
 * Turns JSON request bodies into checked contract forms and copies those forms onto contract rows.
 * The small readers at the top separate a missing field, a blank one and an invalid one, and the
 * form functions build on them, returning either the form or the message of the first problem
 * found. A FormResult holds one or the other, so callers must test for the message before using
 * the form. Details are applied field by field according to the keys that were sent, while dates
 * and retention replace the whole group. Schedule lines become rows directly, with no apply step.
 */
#include "contracts/contract_forms.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/text.hpp"
#include "projects/project_form.hpp"

namespace ostrel::service {

namespace {

// Longer ids are treated by id_field as if they had not been sent.
constexpr std::size_t kMaxIdLength = 64;

// Text made only of spaces counts as null, so a cleared input box and an explicit null are handled
// alike.
bool is_null_value(const nlohmann::json& value) {
  return value.is_null() || (value.is_string() && trimmed(value.get<std::string>()).empty());
}

// Returns a pointer into body, valid only as long as body lives. A body that is not an object
// gives nullptr, so callers need no check of their own.
const nlohmann::json* field(const nlohmann::json& body, std::string_view name) {
  if (!body.is_object()) {
    return nullptr;
  }
  const auto found = body.find(name);
  return found == body.end() ? nullptr : &*found;
}

// Text of a field; none when missing, null, empty or not text.
std::optional<std::string> text_field(const nlohmann::json& body, std::string_view name) {
  const nlohmann::json* value = field(body, name);
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  std::string kept = trimmed(value->get<std::string>());
  if (kept.empty()) {
    return std::nullopt;
  }
  return kept;
}

// An over-long id reads as none: a required one then gets the "select" message of its field, and
// an optional one is dropped.
std::optional<std::string> id_field(const nlohmann::json& body, std::string_view name) {
  auto id = text_field(body, name);
  if (id && id->size() > kMaxIdLength) {
    return std::nullopt;
  }
  return id;
}

// A decimal as the text it is kept in: a JSON number or decimal text ("12.5", "-3", "1e2" is
// not one). Nothing on anything else.
std::optional<std::string> decimal_text(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    return std::to_string(value.get<std::int64_t>());
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
      return std::nullopt;
    }
    char text[40];
    // Ten significant digits hide binary rounding, so 0.30000000000000004 is kept as "0.3".
    std::snprintf(text, sizeof text, "%.10g", number);
    return std::string(text);
  }
  if (!value.is_string()) {
    return std::nullopt;
  }
  const std::string text = trimmed(value.get<std::string>());
  if (text.empty() || text.size() > 30) {
    return std::nullopt;
  }
  // A minus is accepted only as the first character. A plus sign, an exponent or a second point
  // makes the loop refuse the text.
  std::size_t at = text[0] == '-' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Catches "-" and "." alone, which pass the loop without holding a number. ".5" and "5." are
  // accepted.
  if (!digits) {
    return std::nullopt;
  }
  return text;
}

// Expects text that decimal_text has accepted, so there is no check for unread characters.
double decimal_value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A whole number of at least 1; none when empty; the error when anything else.
FormResult<std::optional<int>> positive_whole(const nlohmann::json& body, std::string_view name,
                                              std::string_view error) {
  const nlohmann::json* value = field(body, name);
  if (value == nullptr || is_null_value(*value)) {
    return std::optional<int>();
  }
  const auto text = decimal_text(*value);
  if (!text) {
    return std::string(error);
  }
  // "30.0" is still thirty days; "30.5" is not a whole number.
  const double number = decimal_value(*text);
  // The upper limit also keeps the value within int for the cast below.
  if (number < 1 || number > 1000000 || std::floor(number) != number) {
    return std::string(error);
  }
  return std::optional<int>(static_cast<int>(number));
}

// Percent allows 0 to 100 with both ends included; non_negative has no upper limit.
enum class Range { percent, non_negative };

// A decimal in range, or none; `fallback` when the field is not there at all.
FormResult<std::optional<std::string>> decimal_in_range(const nlohmann::json& body,
                                                        std::string_view name, Range range,
                                                        std::string_view error,
                                                        std::optional<std::string> fallback) {
  const nlohmann::json* value = field(body, name);
  if (value == nullptr) {
    return fallback;
  }
  // A blank value clears the figure and does not bring back the fallback. For retentionMaxValue,
  // leaving the key out gives "5", while sending "" gives none.
  if (is_null_value(*value)) {
    return std::optional<std::string>();
  }
  const auto text = decimal_text(*value);
  if (!text) {
    return std::string(error);
  }
  const double number = decimal_value(*text);
  if (number < 0 || (range == Range::percent && number > 100)) {
    return std::string(error);
  }
  // The optional has to be spelled out, because a bare string would be taken as the error message.
  // The text is returned rather than the number, so "12.50" keeps its final zero.
  return std::optional<std::string>(*text);
}

// Compares exactly, and the callers pass the text untrimmed, so " tiered" or "Tiered" is refused.
bool is_basis(std::string_view text) {
  return text == "percentage" || text == "max_value" || text == "bank_guarantee" ||
         text == "tiered";
}

// More lenient than decimal_in_range: a value that cannot be read becomes none instead of an
// error, so a bad quantity does not reject its schedule line.
std::optional<double> number_field(const nlohmann::json& line, std::string_view name) {
  const nlohmann::json* value = field(line, name);
  if (value == nullptr || is_null_value(*value)) {
    return std::nullopt;
  }
  const auto text = decimal_text(*value);
  if (!text) {
    return std::nullopt;
  }
  const double number = decimal_value(*text);
  return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Copies the message out when the result holds one, which lets results of different value types
// share a single error string.
template <class T>
bool failed(const FormResult<T>& result, std::string& error) {
  if (const auto* message = std::get_if<std::string>(&result)) {
    error = *message;
    return true;
  }
  return false;
}

}  // namespace

// Checks the fields in a fixed order and stops at the first problem, so a body with several
// mistakes reports one at a time. Title, type, status and organisation are required; the rest may
// be left out.
FormResult<ContractDetailsForm> contract_details_form(const nlohmann::json& body) {
  ContractDetailsForm form;
  if (body.is_object()) {
    for (const auto& [key, value] : body.items()) {
      // Keys are recorded even when their value is null or invalid. This is how apply_details
      // tells a field that was cleared from one that was not sent.
      form.given.insert(key);
    }
  }
  const nlohmann::json* title = field(body, "title");
  // A title that is missing or not text becomes empty and goes through the same length check as
  // any other.
  const std::string title_text =
      title != nullptr && title->is_string() ? trimmed(title->get<std::string>()) : std::string();
  if (auto problem = length_problem(title_text, 200, contract_text::kTitleTooLong, 2,
                                    contract_text::kTitleTooShort)) {
    return std::string(*problem);
  }
  form.title = title_text;
  form.description = text_field(body, "description");
  if (form.description && character_count(*form.description) > 1000) {
    return std::string(contract_text::kDescriptionTooLong);
  }
  // Leaving the number out is allowed, but once the key is sent it must hold 1 to 50 characters,
  // so a number cannot be cleared.
  if (form.given.contains("contractNumber")) {
    form.contract_number = text_field(body, "contractNumber");
    if (!form.contract_number || character_count(*form.contract_number) > 50) {
      return std::string(contract_text::kNumberInvalid);
    }
  }
  const auto type = id_field(body, "contractTypeId");
  if (!type) {
    return std::string(contract_text::kSelectType);
  }
  form.contract_type_id = *type;
  const auto status = id_field(body, "contractStatusId");
  if (!status) {
    return std::string(contract_text::kSelectStatus);
  }
  form.contract_status_id = *status;
  const auto organisation = id_field(body, "contractedOrganisationId");
  if (!organisation) {
    return std::string(contract_text::kSelectOrganisation);
  }
  form.contracted_organisation_id = *organisation;

  // When the key is blank or not text, the form keeps its starting value, and apply_details still
  // writes that value because the key was given. Currency and claim frequency work the same way.
  if (const auto classification = text_field(body, "contractClassification")) {
    if (*classification != "cost" && *classification != "revenue") {
      return std::string(contract_text::kClassification);
    }
    form.classification = *classification;
  }
  if (auto currency = text_field(body, "contractCurrency")) {
    if (currency->size() > 5) {
      return std::string(contract_text::kCurrency);
    }
    // Only letters pass, and they are raised to capitals in place, so "aud" is kept as "AUD".
    for (char& c : *currency) {
      if (std::isalpha(static_cast<unsigned char>(c)) == 0) {
        return std::string(contract_text::kCurrency);
      }
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    form.currency = *currency;
  }
  if (const auto frequency = text_field(body, "progressClaimFrequency")) {
    if (*frequency != "weekly" && *frequency != "fortnightly" && *frequency != "monthly") {
      return std::string(contract_text::kFrequency);
    }
    form.progress_claim_frequency = *frequency;
  }
  std::string error;
  auto days = positive_whole(body, "paymentTermsDays", contract_text::kPaymentDays);
  if (failed(days, error)) {
    return error;
  }
  form.payment_terms_days = std::get<std::optional<int>>(days);
  auto warranty = positive_whole(body, "warrantyPeriodMonths", contract_text::kWarranty);
  if (failed(warranty, error)) {
    return error;
  }
  form.warranty_period_months = std::get<std::optional<int>>(warranty);
  auto claim_start = positive_whole(body, "claimStartingNumber", contract_text::kClaimStart);
  if (failed(claim_start, error)) {
    return error;
  }
  form.claim_starting_number = std::get<std::optional<int>>(claim_start);
  form.payment_terms = text_field(body, "paymentTerms");
  if (form.payment_terms && character_count(*form.payment_terms) > 500) {
    return std::string(contract_text::kPaymentTermsTooLong);
  }
  form.notes = text_field(body, "notes");
  if (form.notes && character_count(*form.notes) > 1000) {
    return std::string(contract_text::kNotesTooLong);
  }
  return form;
}

// Dates that are missing or blank stay unset in the form without an error. No order between the
// dates is checked here.
FormResult<ContractDatesForm> contract_dates_form(const nlohmann::json& body) {
  ContractDatesForm form;
  const std::pair<const char*, std::optional<std::string>*> dates[] = {
      {"startDate", &form.start_date},
      {"contractExecutionDate", &form.execution_date},
      {"estimatedCompletionDate", &form.estimated_completion_date},
      {"actualCompletionDate", &form.actual_completion_date},
  };
  // Each entry pairs a body key with the form member it fills, so one loop applies the same rules
  // to all four dates.
  for (const auto& [name, target] : dates) {
    const nlohmann::json* value = field(body, name);
    if (value == nullptr || is_null_value(*value)) {
      continue;
    }
    if (!value->is_string()) {
      return std::string(contract_text::kInvalidDate);
    }
    // A full timestamp names its day by its first ten characters.
    std::string text = trimmed(value->get<std::string>());
    // No time zone is converted: the day kept is the one written in the text.
    if (text.size() > 10 && text[10] == 'T') {
      text.resize(10);
    }
    if (!is_calendar_date(text)) {
      return std::string(contract_text::kInvalidDate);
    }
    *target = text;
  }
  return form;
}

// Fields left out take the defaults in the table below, so the form is complete even for an empty
// body.
FormResult<RetentionForm> retention_form(const nlohmann::json& body) {
  RetentionForm form;
  if (const nlohmann::json* basis = field(body, "retentionBasis");
      basis != nullptr && !is_null_value(*basis)) {
    if (!basis->is_string() || !is_basis(basis->get<std::string>())) {
      return std::string(contract_text::kRetentionBasis);
    }
    form.basis = basis->get<std::string>();
  }
  if (const nlohmann::json* basis = field(body, "retentionVariationBasis");
      basis != nullptr && !is_null_value(*basis)) {
    if (!basis->is_string() || !is_basis(basis->get<std::string>())) {
      return std::string(contract_text::kRetentionBasis);
    }
    form.variation_basis = basis->get<std::string>();
  }
  // Describes how one figure is read. The target points into form, which outlives the table.
  struct Number {
    const char* name;
    Range range;
    std::string_view error;
    std::optional<std::string> fallback;
    std::optional<std::string>* target;
  };
  // The two variation figures have no fallback, so they stay unset when missing, unlike the main
  // figures.
  const Number numbers[] = {
      {"retentionInitialRate", Range::percent, contract_text::kInitialRate, "10",
       &form.initial_rate},
      {"retentionMaxValue", Range::non_negative, contract_text::kMaxValue, "5", &form.max_value},
      {"retentionVariationInitialRate", Range::percent, contract_text::kVariationRate, std::nullopt,
       &form.variation_initial_rate},
      {"retentionVariationMaxValue", Range::non_negative, contract_text::kVariationMax,
       std::nullopt, &form.variation_max_value},
      {"retentionReleaseTriggerMinApproval", Range::percent, contract_text::kMinApproval, "90",
       &form.release_min_approval},
      {"retentionReleaseTriggerInitialReleaseAmount", Range::percent, contract_text::kReleaseAmount,
       "50", &form.release_initial_amount},
  };
  for (const Number& number : numbers) {
    auto read = decimal_in_range(body, number.name, number.range, number.error, number.fallback);
    if (const auto* message = std::get_if<std::string>(&read)) {
      return *message;
    }
    *number.target = std::get<std::optional<std::string>>(read);
  }
  return form;
}

// Builds rows in the order sent, and one invalid line refuses the whole list. Null is accepted as
// an empty schedule.
FormResult<std::vector<ContractScheduleItemRow>> schedule_lines_form(const nlohmann::json& items) {
  std::vector<ContractScheduleItemRow> lines;
  if (items.is_null()) {
    return lines;
  }
  if (!items.is_array()) {
    return std::string("Schedule items must be a list");
  }
  if (items.size() > 5000) {
    return std::string("A schedule can hold at most 5000 lines");
  }
  int position = 0;
  for (const nlohmann::json& line : items) {
    if (!line.is_object()) {
      return std::string("Schedule items must be a list");
    }
    ContractScheduleItemRow row;
    // A missing or over-long id becomes empty text and is not an error.
    row.id = id_field(line, "id").value_or(std::string());
    row.type = text_field(line, "type").value_or("item");
    if (row.type != "section" && row.type != "item") {
      return std::string("A schedule line is a section or an item");
    }
    const auto description = text_field(line, "description");
    if (!description) {
      return std::string(contract_text::kDescriptionRequired);
    }
    if (character_count(*description) > 1000) {
      return std::string(contract_text::kDescriptionTooLong);
    }
    row.description = *description;
    row.parent_id = id_field(line, "parentId");
    row.item_number = text_field(line, "itemNumber").value_or(std::string());
    if (row.item_number.size() > 50) {
      row.item_number.resize(50);
    }
    const auto level = number_field(line, "level");
    // Anything outside 0 to 99, or unreadable, falls back to the top level; a fraction is cut, so
    // 2.7 becomes 2.
    row.level = level && *level >= 0 && *level < 100 ? static_cast<int>(*level) : 0;
    // Without an order the line takes its place in the list, counted from 0, so the third line
    // gets 2.
    row.sort_order = number_field(line, "order").value_or(static_cast<double>(position));
    row.quantity = number_field(line, "quantity");
    row.rate = number_field(line, "rate");
    row.unit_of_measure = text_field(line, "unitOfMeasure");
    row.budget_code = text_field(line, "budgetCode");
    row.tax_rate_id = id_field(line, "taxRateId");
    lines.push_back(std::move(row));
    ++position;
  }
  return lines;
}

// The four required fields are written every time. The optional ones are written only if their key
// was sent, so a partial body leaves the others as they were, while a sent null clears a field
// such as notes.
void apply_details(const ContractDetailsForm& form, ContractRow& row) {
  const auto given = [&](const char* key) { return form.given.contains(key); };
  row.title = form.title;
  row.contract_type_id = form.contract_type_id;
  row.contract_status_id = form.contract_status_id;
  row.contracted_organisation_id = form.contracted_organisation_id;
  if (given("description")) row.description = form.description;
  // Tests the value instead of the key, which is enough because contract_details_form refuses a
  // number that is sent but blank.
  if (form.contract_number) row.contract_number = *form.contract_number;
  if (given("contractClassification")) row.classification = form.classification;
  if (given("contractCurrency")) row.currency = form.currency;
  if (given("progressClaimFrequency")) row.progress_claim_frequency = form.progress_claim_frequency;
  if (given("paymentTermsDays")) row.payment_terms_days = form.payment_terms_days;
  if (given("paymentTerms")) row.payment_terms = form.payment_terms;
  if (given("warrantyPeriodMonths")) row.warranty_period_months = form.warranty_period_months;
  if (given("claimStartingNumber")) row.claim_starting_number = form.claim_starting_number;
  if (given("notes")) row.notes = form.notes;
}

// Writes all four dates whatever the body held, so a date left out of the request is cleared on
// the row.
void apply_dates(const ContractDatesForm& form, ContractRow& row) {
  row.start_date = form.start_date;
  row.execution_date = form.execution_date;
  row.estimated_completion_date = form.estimated_completion_date;
  row.actual_completion_date = form.actual_completion_date;
}

// Also replaces the whole group: a figure missing from the request overwrites the stored one with
// the default that retention_form chose, such as "10" for the initial rate.
void apply_retention(const RetentionForm& form, ContractRow& row) {
  row.retention_basis = form.basis;
  row.retention_initial_rate = form.initial_rate;
  row.retention_max_value = form.max_value;
  row.retention_variation_basis = form.variation_basis;
  row.retention_variation_initial_rate = form.variation_initial_rate;
  row.retention_variation_max_value = form.variation_max_value;
  row.retention_release_trigger_min_approval = form.release_min_approval;
  row.retention_release_trigger_initial_release_amount = form.release_initial_amount;
}

}  // namespace ostrel::service
