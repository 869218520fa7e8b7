#pragma once

// The settings in the shapes the client reads.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "storage/settings_rows.hpp"

namespace ostrel::service {

struct EntryView {
  bool with_activation = false;  // a project's view of an organisation template
  // In a project's view of tax rates: the id of the project's effective default (the flag is
  // true for that rate only); unset elsewhere, where the stored flag is shown.
  std::optional<std::optional<std::string>> default_tax_rate;
};

nlohmann::json entry_json(const SettingEntry& entry, const EntryView& view = {});
nlohmann::json entries_json(const std::vector<SettingEntry>& entries, const EntryView& view = {});

nlohmann::json cost_code_json(const CostCode& code, bool with_activation = false);
nlohmann::json cost_codes_json(const std::vector<CostCode>& codes, bool with_activation = false);

nlohmann::json retention_json(const RetentionDefaults& values);
nlohmann::json retention_json(const std::optional<RetentionDefaults>& values);  // null when unset

// A percentage in ten-thousandths as a JSON number (whole numbers without a fraction).
nlohmann::json rate_json(std::int64_t ten_thousandths);

}  // namespace ostrel::service
