#pragma once

// The commercial settings as the rest of the service sees them: the flat lists an organisation
// keeps as templates and a project switches on or adds to (cost types, contract types and
// statuses, tax rates, compliance document types, procurement statuses and categories), the
// cost code tree, and retention defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::service {

enum class SettingKind {
  cost_type,
  contract_type,
  contract_status,
  tax_rate,
  compliance_type,
  procurement_status,
  procurement_category,
};

std::string_view setting_kind_text(SettingKind kind);
std::optional<SettingKind> setting_kind_from_text(std::string_view text);

// One entry of a flat list. Which of the kind-specific fields mean anything depends on the kind:
// `code` (cost types, tax rates), `prefix` (contract types), `style` (contract and procurement
// statuses), `rate` and `is_default` (tax rates), `category`, `is_required` and `frequency`
// (compliance document types).
struct SettingEntry {
  std::string id;
  SettingKind kind = SettingKind::contract_type;
  std::string organisation_id;
  std::optional<std::string> project_id;  // set for a project's own entry
  std::string code;
  std::string name;
  std::optional<std::string> description;
  std::string prefix;
  std::string style = "default";
  // Percent in ten-thousandths (10% is 100000), so rates such as 8.25% stay exact.
  std::int64_t rate_ten_thousandths = 0;
  bool is_default = false;
  std::string category;
  bool is_required = false;
  std::string frequency;
  std::string created_at;
  // In a project's view of the organisation's entries: whether the project has it switched on.
  bool is_active = false;
};

struct CostCode {
  std::string id;
  std::string organisation_id;
  std::string code;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> parent_id;
  int level = 1;
  double order = 0;
  std::string created_at;
  bool is_active = false;  // in a project's view
};

// One staged change of the cost code tree.
struct CostCodeMove {
  std::string id;
  double order = 0;
  std::optional<std::string> parent_id;
};

// A default cost code: its parent named by code (empty at the top).
struct CostCodeTemplate {
  std::string code;
  std::string name;
  std::string parent_code;
};

// Numbers as the text they were given in; nothing where unset.
struct RetentionDefaults {
  std::optional<std::string> basis;
  std::optional<std::string> max_value;
  std::optional<std::string> initial_rate;
  std::optional<std::string> variation_basis;
  std::optional<std::string> variation_max_value;
  std::optional<std::string> variation_initial_rate;
  std::optional<std::string> release_min_approval;
  std::optional<std::string> release_initial_amount;
};

// Everything a workspace starts with: the organisation's templates, all of them switched on in
// the project.
struct SettingsSeed {
  std::string organisation_id;
  std::string project_id;
  std::vector<SettingEntry> entries;  // ids, scope and times are given by the storage module
  std::vector<CostCodeTemplate> cost_codes;
  RetentionDefaults retention;
};

}  // namespace ostrel::service
