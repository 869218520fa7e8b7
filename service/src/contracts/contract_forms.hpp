#pragma once

// Reading and checking the contract forms that creation and the settings actions share. Each
// answers the parsed values or the first failing check's text. Numbers may arrive as JSON
// numbers or as decimal text; an empty value reads as none.

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/contract_rows.hpp"

namespace ostrel::service {

namespace contract_text {
inline constexpr std::string_view kTitleTooShort = "Title must be at least 2 characters.";
inline constexpr std::string_view kTitleTooLong = "Title must be at most 200 characters.";
inline constexpr std::string_view kDescriptionTooLong =
    "Description must be at most 1000 characters.";
inline constexpr std::string_view kSelectType = "Please select a contract type";
inline constexpr std::string_view kSelectStatus = "Please select a contract status";
inline constexpr std::string_view kSelectOrganisation = "Please select a contracted organisation";
inline constexpr std::string_view kSelectContact = "Please select at least one contact";
inline constexpr std::string_view kInvalidDate = "Please select a valid date.";
inline constexpr std::string_view kInitialRate = "Initial retention rate must be between 0 and 100";
inline constexpr std::string_view kMaxValue = "Max retention value must be positive";
inline constexpr std::string_view kVariationRate =
    "Variation initial rate must be between 0 and 100";
inline constexpr std::string_view kVariationMax = "Variation max retention value must be positive";
inline constexpr std::string_view kMinApproval =
    "Min approval percentage must be between 0 and 100";
inline constexpr std::string_view kReleaseAmount =
    "Initial release amount must be between 0 and 100";
inline constexpr std::string_view kRetentionBasis = "Please select a valid retention basis";
inline constexpr std::string_view kPaymentDays =
    "Payment terms days must be a positive whole number";
inline constexpr std::string_view kWarranty = "Warranty period must be a positive whole number";
inline constexpr std::string_view kClaimStart =
    "Claim starting number must be a positive whole number";
inline constexpr std::string_view kClassification = "Please select a valid contract classification";
inline constexpr std::string_view kCurrency = "Currency must be 1 to 5 letters";
inline constexpr std::string_view kFrequency = "Please select a valid progress claim frequency";
inline constexpr std::string_view kPaymentTermsTooLong =
    "Payment terms must be at most 500 characters";
inline constexpr std::string_view kNotesTooLong = "Notes must be at most 1000 characters";
inline constexpr std::string_view kNumberInvalid = "Contract number must be 1 to 50 characters";
inline constexpr std::string_view kDescriptionRequired = "Description is required";
inline constexpr std::string_view kNumberTaken = "A contract with this number already exists";
inline constexpr std::string_view kContractNotFound = "Contract not found";
inline constexpr std::string_view kClaimedItems = "Claimed items cannot be deleted";
}  // namespace contract_text

template <class T>
using FormResult = std::variant<T, std::string>;

// The overview fields. `given` names the body keys that were present, so a settings action
// changes only what it was sent.
struct ContractDetailsForm {
  std::set<std::string> given;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> contract_number;  // update-details only
  std::string contract_type_id;
  std::string contract_status_id;
  std::string contracted_organisation_id;
  std::string classification = "cost";
  std::string currency = "AUD";
  std::string progress_claim_frequency = "monthly";
  std::optional<int> payment_terms_days;
  std::optional<std::string> payment_terms;
  std::optional<int> warranty_period_months;
  std::optional<int> claim_starting_number;
  std::optional<std::string> notes;
};

struct ContractDatesForm {
  std::optional<std::string> start_date;
  std::optional<std::string> execution_date;
  std::optional<std::string> estimated_completion_date;
  std::optional<std::string> actual_completion_date;
};

struct RetentionForm {
  std::string basis = "percentage";
  std::optional<std::string> initial_rate;
  std::optional<std::string> max_value;
  std::optional<std::string> variation_basis;
  std::optional<std::string> variation_initial_rate;
  std::optional<std::string> variation_max_value;
  std::optional<std::string> release_min_approval;
  std::optional<std::string> release_initial_amount;
};

// Title, type, status and organisation are required; the rest fall back to their defaults.
FormResult<ContractDetailsForm> contract_details_form(const nlohmann::json& body);
FormResult<ContractDatesForm> contract_dates_form(const nlohmann::json& body);
// A field left out takes its default (percentage, 10, 5, 90, 50); null or "" is none.
FormResult<RetentionForm> retention_form(const nlohmann::json& body);

// Schedule lines as sent (types.ts ScheduleLine); each needs a description. Totals are not read.
FormResult<std::vector<ContractScheduleItemRow>> schedule_lines_form(const nlohmann::json& items);

// Copies the parsed values onto a row (details: only the fields given).
void apply_details(const ContractDetailsForm& form, ContractRow& row);
void apply_dates(const ContractDatesForm& form, ContractRow& row);
void apply_retention(const RetentionForm& form, ContractRow& row);

}  // namespace ostrel::service
