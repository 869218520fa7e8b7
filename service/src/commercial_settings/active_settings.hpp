#pragma once

// What a project's contracts may draw on: the organisation's templates the project has switched
// on together with the project's own entries, and the project's effective default tax rate.

#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"
#include "storage/settings_rows.hpp"
#include "workflows/workflow_templates.hpp"

namespace ostrel::service {

class Storage;

// Switched-on templates first, then the project's own; each group in list order.
Result<std::vector<SettingEntry>> active_entries(Storage& storage, const Project& project,
                                                 SettingKind kind);
// Switched-on cost codes in tree order.
Result<std::vector<CostCode>> active_cost_codes(Storage& storage, const Project& project);

// The project's default among its active tax rates: the one the project chose, else a rate of
// its own marked default, else the organisation's default template; nothing when none of
// these is active.
Result<std::optional<SettingEntry>> effective_default_tax_rate(Storage& storage,
                                                               const Project& project);
// The same, from a list of the project's active tax rates.
std::optional<SettingEntry> pick_default_tax_rate(const std::vector<SettingEntry>& active_rates,
                                                  const std::optional<std::string>& chosen_id);

struct ActiveContractSettings {
  std::vector<SettingEntry> contract_types;
  std::vector<SettingEntry> contract_statuses;
  std::vector<SettingEntry> tax_rates;
  std::optional<SettingEntry> default_tax_rate;
  std::vector<SettingEntry> compliance_types;
  std::vector<SettingEntry> cost_types;
  std::vector<CostCode> cost_codes;
  std::vector<WorkflowTemplate> workflow_templates;
};

Result<ActiveContractSettings> active_contract_settings(Storage& storage, const Project& project);

// Switches on in the project every template its organisation keeps of the lists contracts draw
// on (contract types, statuses, tax rates, compliance types); answers how many there are.
Result<int> activate_contract_templates(Storage& storage, const Project& project);

}  // namespace ostrel::service
