#pragma once

// The lists the defaults buttons and a new workspace start from: an Australian builder's
// contract types, statuses, tax rates, compliance documents, cost types, a two-level list of
// trades as cost codes, procurement statuses and categories, and retention defaults.

#include <string>
#include <vector>

#include "storage/settings_rows.hpp"

namespace ostrel::service {

// The default entries of a kind, in the scope given (project: the project's own entries).
std::vector<SettingEntry> default_entries(SettingKind kind, const std::string& organisation_id,
                                          const std::optional<std::string>& project_id = {});
const std::vector<CostCodeTemplate>& default_cost_codes();
// Basis percentage, at most 5% held, 10% of each claim.
RetentionDefaults default_retention();

}  // namespace ostrel::service
