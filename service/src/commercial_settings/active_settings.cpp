/*
 * Reads the commercial settings in force for one project and settles which tax rate is its
 * default. A store error ends the work at once and goes back to the caller.
 * active_contract_settings gathers the lists into one struct and, like effective_default_tax_rate,
 * leaves the choice of default to pick_default_tax_rate, which touches no storage.
 * activate_contract_templates is the one writer here.
 */
#include "commercial_settings/active_settings.hpp"

#include "commercial_settings/workflow_link.hpp"
#include "storage/settings_store.hpp"

namespace ostrel::service {

Result<std::vector<SettingEntry>> active_entries(Storage& storage, const Project& project,
                                                 SettingKind kind) {
  return SettingsStore(storage).list_active_entries(project.organisation_id, project.id, kind);
}

Result<std::vector<CostCode>> active_cost_codes(Storage& storage, const Project& project) {
  return SettingsStore(storage).list_active_cost_codes(project.organisation_id, project.id);
}

std::optional<SettingEntry> pick_default_tax_rate(const std::vector<SettingEntry>& active_rates,
                                                  const std::optional<std::string>& chosen_id) {
  // Takes the first match in list order, so two rates marked default do not clash: the earlier one
  // wins.
  const auto first = [&](auto matches) -> std::optional<SettingEntry> {
    for (const SettingEntry& rate : active_rates) {
      if (matches(rate)) {
        return rate;
      }
    }
    return std::nullopt;
  };
  // A chosen id that is not among the active rates is passed over, not reported. With C chosen, an
  // active list of template A and project rate B, both marked default, gives B; without B it gives
  // A.
  if (chosen_id) {
    if (auto chosen = first([&](const SettingEntry& rate) { return rate.id == *chosen_id; })) {
      return chosen;
    }
  }
  if (auto own =
          first([](const SettingEntry& rate) { return rate.project_id && rate.is_default; })) {
    return own;
  }
  return first([](const SettingEntry& rate) { return !rate.project_id && rate.is_default; });
}

Result<std::optional<SettingEntry>> effective_default_tax_rate(Storage& storage,
                                                               const Project& project) {
  SettingsStore store(storage);
  auto rates =
      store.list_active_entries(project.organisation_id, project.id, SettingKind::tax_rate);
  if (!rates) {
    return rates.error();
  }
  auto chosen = store.default_tax_rate_choice(project.id);
  if (!chosen) {
    return chosen.error();
  }
  return pick_default_tax_rate(*rates, *chosen);
}

Result<ActiveContractSettings> active_contract_settings(Storage& storage, const Project& project) {
  ActiveContractSettings settings;
  // Pairs each kind with the member it fills. The pointers aim into the local settings, which must
  // stay in place until the loop is done.
  const std::pair<SettingKind, std::vector<SettingEntry>*> lists[] = {
      {SettingKind::contract_type, &settings.contract_types},
      {SettingKind::contract_status, &settings.contract_statuses},
      {SettingKind::tax_rate, &settings.tax_rates},
      {SettingKind::compliance_type, &settings.compliance_types},
      {SettingKind::cost_type, &settings.cost_types},
  };
  for (const auto& [kind, target] : lists) {
    auto entries = active_entries(storage, project, kind);
    if (!entries) {
      return entries.error();
    }
    *target = std::move(*entries);
  }
  // Has to follow the loop, as the pick searches settings.tax_rates, which is empty until then.
  auto chosen = SettingsStore(storage).default_tax_rate_choice(project.id);
  if (!chosen) {
    return chosen.error();
  }
  settings.default_tax_rate = pick_default_tax_rate(settings.tax_rates, *chosen);
  auto codes = active_cost_codes(storage, project);
  if (!codes) {
    return codes.error();
  }
  settings.cost_codes = std::move(*codes);
  auto workflows = active_workflow_templates_for(storage, project, std::nullopt);
  if (!workflows) {
    return workflows.error();
  }
  settings.workflow_templates = std::move(*workflows);
  return settings;
}

Result<int> activate_contract_templates(Storage& storage, const Project& project) {
  SettingsStore store(storage);
  int total = 0;
  // cost_type is not switched on here, though active_contract_settings does read it.
  for (const SettingKind kind : {SettingKind::contract_type, SettingKind::contract_status,
                                 SettingKind::tax_rate, SettingKind::compliance_type}) {
    auto count = store.activate_all(project.organisation_id, project.id, kind);
    if (!count) {
      return count.error();
    }
    total += *count;
  }
  return total;
}

}  // namespace ostrel::service
