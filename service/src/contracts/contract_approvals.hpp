#pragma once

// A contract as the approvals page lists its execution workflow.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

// {contractNumber, title, contractedCompany {id, name} or null, status, contractValue, currency};
// nothing when the contract is gone or hidden from the viewer; `contractValue` is null for a
// viewer who may not see its money.
Result<std::optional<nlohmann::json>> describe_contract_for_approvals(
    Storage& storage, const Project& project, const std::string& record_id, const User& viewer,
    const nlohmann::json& permissions);

}  // namespace ostrel::service
