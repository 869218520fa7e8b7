#pragma once

// Contracts as other records refer to them: how a contract reads in a reference, and whether the
// caller may see it (a private contract, or one a partner has no access to, resolves as missing).

#include <nlohmann/json.hpp>

#include "ostrel/result.hpp"
#include "references/reference_kinds.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

// From the contract's record body ({contractNumber, title, status}), which the contract store
// keeps in step with the contract.
ReferenceDescription describe_contract(const Record& record);

Result<bool> contract_reference_visible(Storage& storage, const Project& project, const User& user,
                                        const nlohmann::json& permissions, const Record& record);

}  // namespace ostrel::service
