#pragma once

// Contracts as the storage module keeps them: the contract row (one per `contracts` row, its id
// also a `records` row of kind `contract`), its schedule lines, contacts, compliance
// requirements, partner access policies and timeline events.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::service {

inline constexpr std::string_view kContractRecordKind = "contract";

struct ContractRow {
  std::string id;
  std::string organisation_id;
  std::string project_id;
  std::string contract_number;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> contract_type_id;
  std::optional<std::string> contract_status_id;
  std::optional<std::string> contracted_organisation_id;
  std::string classification = "cost";  // cost | revenue
  std::string currency = "AUD";
  std::string total_contract_value = "0.00";  // two decimals, may be negative
  std::optional<std::string> start_date;
  std::optional<std::string> execution_date;
  std::optional<std::string> estimated_completion_date;
  std::optional<std::string> actual_completion_date;
  std::string progress_claim_frequency = "monthly";
  std::optional<int> claim_starting_number;
  std::optional<int> payment_terms_days;
  std::optional<std::string> payment_terms;
  std::optional<int> warranty_period_months;
  std::optional<std::string> notes;
  std::string retention_basis = "percentage";
  std::optional<std::string> retention_initial_rate;
  std::optional<std::string> retention_max_value;
  std::optional<std::string> retention_variation_basis;
  std::optional<std::string> retention_variation_initial_rate;
  std::optional<std::string> retention_variation_max_value;
  std::optional<std::string> retention_release_trigger_min_approval;
  std::optional<std::string> retention_release_trigger_initial_release_amount;
  std::optional<std::string> claim_workflow_template_id;
  std::optional<std::string> execution_workflow_template_id;
  std::optional<std::string> variation_workflow_template_id;
  bool is_private = false;
  bool email_notifications_enabled = true;
  bool cross_organisation_access_enabled = false;
  bool allow_claiming_unapproved_variations = false;
  std::optional<std::string> created_by;
  std::string created_at;
  std::string modified_at;
};

struct ContractScheduleItemRow {
  std::string id;
  std::string contract_id;
  std::optional<std::string> parent_id;
  std::string type = "item";  // section | item
  std::string item_number;
  std::string description;
  int level = 0;
  double sort_order = 0;
  std::optional<double> quantity;
  std::optional<double> rate;
  std::optional<std::string> unit_of_measure;
  std::optional<double> total_value;  // always the service's round2(quantity x rate)
  std::optional<std::string> budget_code;
  std::optional<std::string> tax_rate_id;
};

// A partner organisation's access to one contract.
struct PolicyFlags {
  std::string id;
  std::string contract_id;
  std::string organisation_id;
  std::string organisation_name;
  bool can_view_financials = false;
  bool can_submit_claims = false;
  bool can_submit_variations = false;
  bool can_manage_attachments = false;
  std::string created_at;
};

struct ContractContactRow {
  std::string id;
  std::string contract_id;
  std::string organisation_member_id;
  std::string user_id;
  std::string first_name;
  std::string last_name;
  std::string email;
  std::string created_at;
};

struct ComplianceRequirementRow {
  std::string id;
  std::string contract_id;
  std::string compliance_type_id;
  std::string created_at;
};

// One entry of a contract's timeline, written to its record's activity log.
struct ContractEvent {
  std::string contract_id;
  std::string organisation_id;
  std::string project_id;
  std::string event_type;  // contract.schedule.updated, ...
  nlohmann::json payload = nlohmann::json::object();
  std::optional<std::string> user_id;
  std::string user_name;
};

struct ContractTimelineEntry {
  std::string id;
  std::string event_type;
  nlohmann::json payload;
  std::string created_at;
  std::string user_name;
  std::string user_email;  // the writer's current address; empty once the account is gone
};

struct ApprovedVariationRow {
  std::string id;
  std::string variation_number;
  std::string title;
  double variation_value = 0;
};

// What the register reads of a contract's claims and variations (money in cents).
struct ContractFigures {
  std::int64_t works_cents = 0;                // sum of line totals
  std::int64_t approved_variations_cents = 0;  // may be negative
  std::int64_t approved_claims_cents = 0;
  std::int64_t retention_held_cents = 0;  // of approved claims
  std::int64_t claims_count = 0;
  std::int64_t claims_submitted = 0;
  std::int64_t claims_overdue = 0;  // submitted or approved, due before today
  bool execution_workflow_completed = false;
};

// A contract to create: the row (its id, number and times are given by the store), the prefix
// its number takes, and everything that comes with it.
struct NewContract {
  ContractRow row;
  std::string number_prefix;  // upper case; CON when the type has none
  std::vector<ContractScheduleItemRow> items;
  struct Contact {
    std::string organisation_member_id;
    std::string user_id;
  };
  std::vector<Contact> contacts;
  std::vector<std::string> compliance_type_ids;
  ContractEvent event;  // its contract id is filled in by the store
};

// Why a contract could not be deleted (both zero: it was deleted, or did not exist).
struct ContractDeletion {
  bool deleted = false;
  std::int64_t approved_claims = 0;
  std::int64_t approved_variations = 0;
};

// Progress claims and variations as far as contracts read them (their own features write the
// rest); used by the demo and by tests.
struct ClaimSeed {
  std::string contract_id;
  int claim_number = 1;
  std::string status = "draft";  // draft | submitted | approved | rejected
  double total_this_claim = 0;
  double retention_held = 0;
  std::optional<std::string> due_date;
};

struct VariationSeed {
  std::string contract_id;
  std::string variation_number;
  std::string title;
  double variation_value = 0;
  std::string status = "draft";
};

// A sample contract, naming its settings as people read them: the contract type by prefix, the
// status and compliance types by name (the organisation's templates), contacts by user (their
// membership of the contracted organisation), with its partner policies, claims and variations.
struct ContractSeed {
  NewContract contract;
  std::string type_prefix;
  std::string status_name;
  std::vector<std::string> compliance_names;
  std::vector<std::string> contact_user_ids;
  std::vector<PolicyFlags> policies;
  std::vector<ClaimSeed> claims;
  std::vector<VariationSeed> variations;
};

}  // namespace ostrel::service
