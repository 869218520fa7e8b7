/*
 * Turns JSON request bodies into settings values, or into the first problem found, worded for the
 * person at the form. The small field readers each handle one sort of value; the parse functions
 * run them in a fixed order over a copy of the stored or new record, so a refused body changes
 * nothing for the caller. In most readers a missing field keeps the value the record already has,
 * which lets an update send only what changes. Nothing here reads storage, so whether a parent or
 * an id exists is left to the caller.
 */
#include "commercial_settings/settings_forms.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "core/random_ids.hpp"
#include "core/text.hpp"

namespace ostrel::service {

namespace {

// The problem texts below spell these limits out, so a changed limit needs its text changed too.
constexpr std::size_t kMaxName = 200;
constexpr std::size_t kMaxCode = 50;
constexpr std::size_t kMaxDescription = 2000;

constexpr std::string_view kCategories[] = {"insurance", "report", "declaration", "certification",
                                            "other"};
constexpr std::string_view kFrequencies[] = {"once", "monthly", "per_claim"};
constexpr std::string_view kRetentionBases[] = {"percentage", "max_value", "bank_guarantee"};

template <std::size_t N>
bool one_of(const std::string_view (&list)[N], std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool has(const nlohmann::json& body, std::string_view name) {
  return body.is_object() && body.contains(name);
}

// Returns a reference into the body, or to one shared null when the field is missing or the body
// is not an object. The result must not outlive the body. Callers that must tell a missing field
// from a null one ask has() first.
const nlohmann::json& field(const nlohmann::json& body, std::string_view name) {
  static const nlohmann::json kNull;
  if (!body.is_object()) {
    return kNull;
  }
  const auto found = body.find(name);
  return found == body.end() ? kNull : *found;
}

// A decimal number written plainly ("10", "7.5", ".5"), as people type them into a form.
std::optional<double> decimal(std::string_view text) {
  if (text.empty() || text.size() > 32) {
    return std::nullopt;
  }
  // Exponents, a plus sign, commas and inner spaces are refused here, and so are "inf" and "nan",
  // which from_chars would otherwise read as numbers.
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
      return std::nullopt;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use. For "1.2.3" it reads 1.2 and stops
  // before the second dot, so the end check refuses the text instead of cutting it short.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A JSON number, or text that holds one.
std::optional<double> number_field(const nlohmann::json& value) {
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
  }
  if (value.is_string()) {
    return decimal(trimmed(value.get_ref<const std::string&>()));
  }
  return std::nullopt;
}

// The target comes in with the stored value and is replaced only when the body has the field. An
// update may therefore leave the field out, while a new record, whose target is empty, is told
// that it is required.
std::optional<SettingsProblem> text_field(const nlohmann::json& body, std::string_view name,
                                          std::string& target, std::string_view required,
                                          std::size_t most, std::string_view too_long) {
  if (has(body, name)) {
    const nlohmann::json& value = field(body, name);
    // Null, a number or any other non-text counts as empty and so ends in the "required" problem.
    target = value.is_string() ? trimmed(value.get_ref<const std::string&>()) : std::string();
  }
  if (target.empty()) {
    return SettingsProblem(required);
  }
  if (auto problem = length_problem(target, most, too_long)) {
    return SettingsProblem(*problem);
  }
  return std::nullopt;
}

// Null means the same as a missing field: the target stays as it was. Text such as "true" is
// refused.
std::optional<SettingsProblem> bool_field(const nlohmann::json& body, std::string_view name,
                                          bool& target) {
  if (!has(body, name) || field(body, name).is_null()) {
    return std::nullopt;
  }
  if (!field(body, name).is_boolean()) {
    return SettingsProblem(std::string(name) + " must be true or false");
  }
  target = field(body, name).get<bool>();
  return std::nullopt;
}

// Stricter than bool_field: once the field is present, null is an invalid choice too. The match is
// exact, with no trimming and no change of case.
template <std::size_t N>
std::optional<SettingsProblem> choice_field(const nlohmann::json& body, std::string_view name,
                                            const std::string_view (&choices)[N],
                                            std::string& target, std::string_view invalid) {
  if (!has(body, name)) {
    return std::nullopt;
  }
  const nlohmann::json& value = field(body, name);
  if (!value.is_string() || !one_of(choices, value.get_ref<const std::string&>())) {
    return SettingsProblem(invalid);
  }
  target = value.get<std::string>();
  return std::nullopt;
}

std::optional<SettingsProblem> description_field(const nlohmann::json& body,
                                                 std::optional<std::string>& target) {
  if (!has(body, "description")) {
    return std::nullopt;
  }
  // A description that is present but null, blank or not text clears the stored one; only leaving
  // the field out keeps it.
  target = optional_field(body, "description");
  if (target) {
    if (auto problem = length_problem(*target, kMaxDescription,
                                      "Description must be less than 2000 characters")) {
      return SettingsProblem(*problem);
    }
  }
  return std::nullopt;
}

std::optional<SettingsProblem> prefix_field(const nlohmann::json& body, std::string& target) {
  if (has(body, "contractTypePrefix")) {
    const nlohmann::json& value = field(body, "contractTypePrefix");
    target = value.is_string() ? trimmed(value.get_ref<const std::string&>()) : std::string();
  }
  if (target.empty()) {
    return SettingsProblem("Prefix is required");
  }
  // The size counts bytes, which equals characters here because only ASCII letters and digits
  // pass.
  if (target.size() > 10 || !std::all_of(target.begin(), target.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      })) {
    return SettingsProblem("Prefix must be 1 to 10 letters or digits");
  }
  // Stored in capitals, so "sc" and "SC" give the same prefix. The checks above have already
  // limited the text to ASCII, which makes the letter arithmetic valid.
  for (char& c : target) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return std::nullopt;
}

std::optional<SettingsProblem> rate_field(const nlohmann::json& body, SettingEntry& entry,
                                          bool creating) {
  if (!has(body, "rate")) {
    // A new tax rate must state its rate; an update without one keeps the stored rate.
    return creating ? std::optional<SettingsProblem>("Rate must be a number from 0 to 100")
                    : std::nullopt;
  }
  const auto rate = number_field(field(body, "rate"));
  if (!rate || *rate < 0 || *rate > 100) {
    return SettingsProblem("Rate must be a number from 0 to 100");
  }
  // Stored as whole ten-thousandths of a percent: 7.5 becomes 75000. Rounding to the nearest
  // matters because a product of doubles can fall just below the whole number, and plain
  // truncation would lose a unit.
  entry.rate_ten_thousandths = std::llround(*rate * 10000);
  return std::nullopt;
}

std::optional<SettingsProblem> entry_problem(const nlohmann::json& body, SettingEntry& entry) {
  // An empty created_at marks an entry not stored yet, so an update has to pass in the stored
  // entry with its date.
  const bool creating = entry.created_at.empty();
  const SettingKind kind = entry.kind;
  // Code is checked before name, so when both are missing the person reads about the code first.
  if (kind == SettingKind::cost_type || kind == SettingKind::tax_rate) {
    if (auto problem = text_field(body, "code", entry.code, "Code is required", kMaxCode,
                                  "Code must be less than 50 characters")) {
      return problem;
    }
  }
  if (auto problem = text_field(body, "name", entry.name, "Name is required", kMaxName,
                                "Name must be less than 200 characters")) {
    return problem;
  }
  if (auto problem = description_field(body, entry.description)) {
    return problem;
  }
  // Only fields of the entry's own kind are read; a rate sent for a contract type, for example, is
  // ignored.
  switch (kind) {
    case SettingKind::contract_type:
      return prefix_field(body, entry.prefix);
    case SettingKind::contract_status:
      return choice_field(body, "contractStatusStyle", kStatusStyles, entry.style,
                          "Invalid badge style");
    case SettingKind::procurement_status:
      return choice_field(body, "statusStyle", kStatusStyles, entry.style, "Invalid badge style");
    case SettingKind::tax_rate:
      if (auto problem = rate_field(body, entry, creating)) {
        return problem;
      }
      return bool_field(body, "isDefault", entry.is_default);
    case SettingKind::compliance_type:
      if (auto problem =
              choice_field(body, "category", kCategories, entry.category, "Invalid category")) {
        return problem;
      }
      if (auto problem =
              choice_field(body, "frequency", kFrequencies, entry.frequency, "Invalid frequency")) {
        return problem;
      }
      return bool_field(body, "isRequired", entry.is_required);
    case SettingKind::cost_type:
    case SettingKind::procurement_category:
      break;
  }
  return std::nullopt;
}

// Unlike the entry fields, a missing value clears the target, because parse_retention builds the
// whole record anew.
std::optional<SettingsProblem> retention_value(const nlohmann::json& body, std::string_view name,
                                               bool percent, std::optional<std::string>& target) {
  const nlohmann::json& value = field(body, name);
  if (value.is_null() || (value.is_string() && trimmed(value.get<std::string>()).empty())) {
    target = std::nullopt;
    return std::nullopt;
  }
  const auto number = number_field(value);
  if (!number || *number < 0) {
    return SettingsProblem("Retention values must be numbers of 0 or more");
  }
  if (percent && *number > 100) {
    return SettingsProblem("Percentages cannot be more than 100");
  }
  // Kept as decimal text and not as the parsed double: " 7.50 " stays "7.50", and the JSON number
  // 5 becomes "5".
  target = value.is_string() ? trimmed(value.get<std::string>()) : value.dump();
  return std::nullopt;
}

}  // namespace

// Gives a value only for text that still has characters after trimming. Missing, null, blank and
// non-text fields all look alike to the caller.
std::optional<std::string> optional_field(const nlohmann::json& body, std::string_view name) {
  const nlohmann::json& value = field(body, name);
  if (!value.is_string()) {
    return std::nullopt;
  }
  std::string text = trimmed(value.get_ref<const std::string&>());
  return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

// The client may choose the id of a new record; a missing or null id gets a random one.
std::variant<std::string, SettingsProblem> parse_new_id(const nlohmann::json& body) {
  const nlohmann::json& value = field(body, "id");
  if (value.is_null()) {
    return random_id();
  }
  if (!value.is_string()) {
    return SettingsProblem("Invalid id");
  }
  const std::string& id = value.get_ref<const std::string&>();
  // An empty id is refused, not replaced, and the id is taken as sent, without trimming.
  if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), is_id_character)) {
    return SettingsProblem("Invalid id");
  }
  return id;
}

// Takes the base by value and edits that copy: the new entry with its kind set, or the stored
// entry for an update.
std::variant<SettingEntry, SettingsProblem> parse_entry(const nlohmann::json& body,
                                                        SettingEntry base) {
  if (base.created_at.empty()) {
    // What a new entry starts with where the body names nothing.
    if (base.kind == SettingKind::compliance_type) {
      base.category = "other";
      base.frequency = "once";
    }
  }
  // On a problem the copy may be half changed, so only the problem is returned.
  if (auto problem = entry_problem(body, base)) {
    return *problem;
  }
  return base;
}

// True only when the order is usable: a missing field, null or text that is not a number all give
// false.
bool has_order(const nlohmann::json& body) {
  return number_field(field(body, "order")).has_value();
}

std::variant<CostCode, SettingsProblem> parse_cost_code(const nlohmann::json& body, CostCode base) {
  if (auto problem = text_field(body, "code", base.code, "Code is required", kMaxCode,
                                "Code must be less than 50 characters")) {
    return *problem;
  }
  if (auto problem = text_field(body, "name", base.name, "Name is required", kMaxName,
                                "Name must be less than 200 characters")) {
    return *problem;
  }
  if (auto problem = description_field(body, base.description)) {
    return *problem;
  }
  // Leaving the parent out keeps the stored one, while null or blank text moves the code to the
  // top level. A number or an object is refused so that it cannot pass for "no parent".
  if (has(body, "parentCostCodeId")) {
    const nlohmann::json& parent = field(body, "parentCostCodeId");
    if (!parent.is_null() && !parent.is_string()) {
      return SettingsProblem("Parent code not found");
    }
    base.parent_id = optional_field(body, "parentCostCodeId");
  }
  if (has(body, "order") && !field(body, "order").is_null()) {
    const auto order = number_field(field(body, "order"));
    if (!order) {
      return SettingsProblem("Order must be a number");
    }
    base.order = *order;
  }
  return base;
}

// Reads a batch of moves as all or nothing: one bad item refuses the whole list. An item that is
// not an object reads as all null and fails the id check.
std::variant<std::vector<CostCodeMove>, SettingsProblem> parse_cost_code_moves(
    const nlohmann::json& body) {
  const nlohmann::json& list = field(body, "costCodes");
  if (!list.is_array() || list.empty()) {
    return SettingsProblem("No cost code changes to save");
  }
  std::vector<CostCodeMove> moves;
  std::set<std::string> seen;
  for (const nlohmann::json& item : list) {
    const nlohmann::json& id = field(item, "id");
    const auto order = number_field(field(item, "order"));
    const nlohmann::json& parent = field(item, "parentCostCodeId");
    if (!id.is_string() || !order || !(parent.is_null() || parent.is_string())) {
      return SettingsProblem("Each change needs an id, an order and a parent (or none)");
    }
    // insert reports false for an id already seen. Two moves of one code would contradict each
    // other on order or parent.
    if (!seen.insert(id.get<std::string>()).second) {
      return SettingsProblem("A cost code can be moved only once in one change");
    }
    // Each move states the full new place, so a missing parent means the top level, not
    // "unchanged" as in parse_cost_code.
    moves.push_back(CostCodeMove{id.get<std::string>(), *order,
                                 parent.is_string() && !parent.get<std::string>().empty()
                                     ? std::optional<std::string>(parent.get<std::string>())
                                     : std::nullopt});
  }
  return moves;
}

// The main basis is required; the one for variations may be left out, but has to be a known word
// when given. Every value starts unset, so the result replaces the defaults as a whole.
std::variant<RetentionDefaults, SettingsProblem> parse_retention(const nlohmann::json& body) {
  RetentionDefaults values;
  values.basis = optional_field(body, "retentionBasis");
  if (!values.basis || !one_of(kRetentionBases, *values.basis)) {
    return SettingsProblem("Invalid retention basis");
  }
  values.variation_basis = optional_field(body, "retentionVariationBasis");
  if (values.variation_basis && !one_of(kRetentionBases, *values.variation_basis)) {
    return SettingsProblem("Invalid retention basis");
  }
  const bool max_is_percent = *values.basis == "percentage";
  // Without a basis of its own, the variation maximum follows the main one. With a main basis of
  // "percentage" and none for variations, a variation maximum of 150 is refused; with
  // "bank_guarantee" as the variation basis it passes.
  const bool variation_max_is_percent =
      values.variation_basis.value_or(*values.basis) == "percentage";
  // Only the two maximum values depend on a basis; the other four are limited to 100 in every
  // case. The pointers lead into the local values, which outlive the loop.
  const struct {
    std::string_view name;
    bool percent;
    std::optional<std::string>* target;
  } fields[] = {
      {"retentionMaxValue", max_is_percent, &values.max_value},
      {"retentionInitialRate", true, &values.initial_rate},
      {"retentionVariationMaxValue", variation_max_is_percent, &values.variation_max_value},
      {"retentionVariationInitialRate", true, &values.variation_initial_rate},
      {"retentionReleaseTriggerMinApproval", true, &values.release_min_approval},
      {"retentionReleaseTriggerInitialReleaseAmount", true, &values.release_initial_amount},
  };
  for (const auto& wanted : fields) {
    if (auto problem = retention_value(body, wanted.name, wanted.percent, *wanted.target)) {
      return *problem;
    }
  }
  return values;
}

// Accepts a real JSON boolean only. The empty result lets the caller tell a missing or malformed
// flag from false, which would switch the entry off.
std::optional<bool> active_flag(const nlohmann::json& body) {
  const nlohmann::json& value = field(body, "isActive");
  return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}

}  // namespace ostrel::service
