/*
 * Gathers the default lists, cost codes and retention values into one seed for the demo
 * organisation and project, and hands it to the demo writer in a single call, whose result is
 * returned as it is.
 */
#include "commercial_settings/settings_demo.hpp"

#include "commercial_settings/settings_defaults.hpp"

namespace ostrel::service {

Result<void> seed_commercial_settings(DemoContext& context) {
  SettingsSeed seed;
  seed.organisation_id = context.organisation_id;
  seed.project_id = context.project_id;
  for (const SettingKind kind :
       {SettingKind::cost_type, SettingKind::contract_type, SettingKind::contract_status,
        SettingKind::tax_rate, SettingKind::compliance_type, SettingKind::procurement_status,
        SettingKind::procurement_category}) {
    // No project id is passed, so these are organisation templates; the project goes separately in
    // the seed.
    for (SettingEntry& entry : default_entries(kind, context.organisation_id)) {
      seed.entries.push_back(std::move(entry));
    }
  }
  seed.cost_codes = default_cost_codes();
  seed.retention = default_retention();
  return context.writer.create_commercial_settings(seed);
}

}  // namespace ostrel::service
