#pragma once

// Contracts in the shapes the client reads (client/commercial/contracts/types.ts).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "contracts/contract_access.hpp"
#include "ostrel/result.hpp"
#include "storage/contract_rows.hpp"
#include "storage/rows.hpp"
#include "storage/settings_rows.hpp"

namespace ostrel::service {

class ContractStore;
class Storage;

// The row with what it names, resolved.
struct ContractView {
  ContractRow row;
  std::optional<SettingEntry> contract_type;
  std::optional<SettingEntry> contract_status;
  std::optional<Organisation> contracted_organisation;
  std::optional<User> created_by;
  std::vector<std::string> compliance_type_ids;
};

// types.ts `Contract`; `totalContractValue` null without financials.
nlohmann::json contract_json(const ContractView& view, bool financials);

// {id, name, prefix} / {id, name, style} / {id, name, logoUrl} / {id, firstName, lastName, email}
nlohmann::json contract_type_ref(const std::optional<SettingEntry>& entry);
nlohmann::json contract_status_ref(const std::optional<SettingEntry>& entry);
nlohmann::json organisation_ref(const std::optional<Organisation>& organisation);
nlohmann::json person_ref(const std::optional<User>& user);
// types.ts DirectoryOrganisation.
nlohmann::json directory_organisation_json(const Organisation& organisation);

// types.ts ScheduleLine; quantity, rate and totalValue null without financials.
nlohmann::json schedule_item_json(const ContractScheduleItemRow& item, bool financials);
nlohmann::json schedule_items_json(const std::vector<ContractScheduleItemRow>& items,
                                   bool financials);
// types.ts TimelineEvent.
nlohmann::json timeline_json(const std::vector<ContractTimelineEntry>& entries);
// types.ts RetentionSettings of the row.
nlohmann::json contract_retention_json(const ContractRow& row);

// Resolves what the row names.
Result<ContractView> contract_view(ContractStore& store, Storage& storage, ContractRow row);

// The contract as `sight` allows; nothing when it is not the project's or not visible.
Result<std::optional<nlohmann::json>> load_contract_json(ContractStore& store, Storage& storage,
                                                         const std::string& project_id,
                                                         const std::string& contract_id,
                                                         const ContractSight& sight);

}  // namespace ostrel::service
