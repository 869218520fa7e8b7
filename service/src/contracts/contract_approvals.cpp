/*
 * Builds the approvals entry for one contract by finding its row, asking the contract access rules
 * what the viewer may see, and only then looking up the company and status names. An empty
 * optional covers both a missing and a hidden contract, so the caller cannot tell them apart,
 * while a failed read comes back as an error.
 */
#include "contracts/contract_approvals.hpp"

#include <cstdlib>

#include "contracts/contract_access.hpp"
#include "storage/contract_store.hpp"
#include "storage/settings_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

Result<std::optional<nlohmann::json>> describe_contract_for_approvals(
    Storage& storage, const Project& project, const std::string& record_id, const User& viewer,
    const nlohmann::json& permissions) {
  using Described = std::optional<nlohmann::json>;
  ContractStore store(storage);
  auto row = store.find(project.id, record_id);
  if (!row) {
    return row.error();
  }
  if (!*row) {
    return Described();
  }
  const ContractRow& contract = **row;
  auto who = contract_viewer(store, project, viewer, permissions);
  if (!who) {
    return who.error();
  }
  auto sight = contract_sight(store, *who, contract);
  if (!sight) {
    return sight.error();
  }
  if (!sight->visible) {
    return Described();
  }
  nlohmann::json company = nullptr;
  if (contract.contracted_organisation_id) {
    auto organisation = storage.find_organisation(*contract.contracted_organisation_id);
    if (!organisation) {
      return organisation.error();
    }
    if (*organisation) {
      company = {{"id", (*organisation)->id}, {"name", (*organisation)->name}};
    }
  }
  nlohmann::json status = nullptr;
  if (contract.contract_status_id) {
    auto entry = SettingsStore(storage).find_entry(*contract.contract_status_id);
    if (!entry) {
      return entry.error();
    }
    // A status entry that belongs to another organisation's settings is ignored, leaving the
    // status null.
    if (*entry && (*entry)->organisation_id == project.organisation_id) {
      status = (*entry)->name;
    }
  }
  // The value is kept as text and sent as a number, so "1250.50" becomes 1250.5. Text that does
  // not start with a number becomes 0, which differs from the null that marks hidden money.
  return Described(nlohmann::json{
      {"contractNumber", contract.contract_number},
      {"title", contract.title},
      {"contractedCompany", std::move(company)},
      {"status", std::move(status)},
      {"contractValue", sight->financials ? nlohmann::json(std::strtod(
                                                contract.total_contract_value.c_str(), nullptr))
                                          : nlohmann::json(nullptr)},
      {"currency", contract.currency}});
}

}  // namespace ostrel::service
