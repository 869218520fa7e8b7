#pragma once

// The SQL of the commercial settings, on the storage module's connection pool. Lists come back
// ordered as the pages show them: cost types and tax rates by code, cost codes as the tree
// (each code followed by its children, siblings by order), everything else by name.

#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/connection_pool.hpp"
#include "storage/settings_rows.hpp"

namespace ostrel::service {

class Storage;

enum class EntryWrite { done, missing, id_taken, code_taken };
enum class CostCodeWrite { done, missing, id_taken, code_taken, parent_missing, cycle };
enum class CostCodeRemoval { removed, missing, has_children };

class SettingsStore {
 public:
  explicit SettingsStore(Storage& storage);

  // Flat lists.
  Result<std::optional<SettingEntry>> find_entry(const std::string& id);
  // A tax rate saved as the default becomes the only default of its organisation's templates,
  // or, for a project's own rate, the project's default.
  Result<EntryWrite> create_entry(const SettingEntry& entry);
  // Changes the entry's values (never its kind or scope).
  Result<EntryWrite> update_entry(const SettingEntry& entry);
  Result<bool> delete_entry(const std::string& id);
  // The organisation's templates (no project), or a project's own entries.
  Result<std::vector<SettingEntry>> list_entries(const std::string& organisation_id,
                                                 const std::optional<std::string>& project_id,
                                                 SettingKind kind);
  // The organisation's templates, each with whether the project has it switched on.
  Result<std::vector<SettingEntry>> list_templates_for_project(const std::string& organisation_id,
                                                               const std::string& project_id,
                                                               SettingKind kind);
  // The organisation's templates switched on in the project, then the project's own.
  Result<std::vector<SettingEntry>> list_active_entries(const std::string& organisation_id,
                                                        const std::string& project_id,
                                                        SettingKind kind);
  // Creates those of the entries (all of one scope and kind) whose code (cost types, tax rates)
  // or name is not in that scope yet; answers the ones created.
  Result<std::vector<SettingEntry>> create_missing_entries(
      const std::vector<SettingEntry>& entries);
  Result<void> set_activation(const std::string& project_id, const std::string& entry_id,
                              bool active);
  // Switches on every template of that kind in the project; answers how many there are.
  Result<int> activate_all(const std::string& organisation_id, const std::string& project_id,
                           SettingKind kind);
  // Makes the rate the project's default; a template is switched on with it.
  Result<void> set_default_tax_rate(const std::string& project_id, const SettingEntry& rate);
  Result<std::optional<std::string>> default_tax_rate_choice(const std::string& project_id);

  // The cost code tree. Levels always follow the parents: every change recomputes them.
  Result<std::vector<CostCode>> list_cost_codes(const std::string& organisation_id);
  Result<std::vector<CostCode>> list_cost_codes_for_project(const std::string& organisation_id,
                                                            const std::string& project_id);
  Result<std::vector<CostCode>> list_active_cost_codes(const std::string& organisation_id,
                                                       const std::string& project_id);
  Result<std::optional<CostCode>> find_cost_code(const std::string& id);
  Result<CostCodeWrite> create_cost_code(const CostCode& code);
  Result<CostCodeWrite> update_cost_code(const CostCode& code);
  Result<CostCodeRemoval> delete_cost_code(const std::string& id);
  // Applies every move or none: `missing` when a code is not the organisation's, `cycle` when a
  // code would end up under itself.
  Result<CostCodeWrite> move_cost_codes(const std::string& organisation_id,
                                        const std::vector<CostCodeMove>& moves);
  // Creates the templates whose code the organisation lacks, after its last top-level code.
  Result<std::vector<CostCode>> create_missing_cost_codes(
      const std::string& organisation_id, const std::vector<CostCodeTemplate>& templates);
  Result<void> set_cost_code_activation(const std::string& project_id,
                                        const std::string& cost_code_id, bool active);

  // Retention defaults of the organisation (no project) or a project's override.
  Result<std::optional<RetentionDefaults>> find_retention(
      const std::string& organisation_id, const std::optional<std::string>& project_id);
  Result<void> save_retention(const std::string& organisation_id,
                              const std::optional<std::string>& project_id,
                              const RetentionDefaults& defaults);
  Result<bool> delete_retention(const std::string& organisation_id, const std::string& project_id);

 private:
  ConnectionPool& pool_;
};

}  // namespace ostrel::service
