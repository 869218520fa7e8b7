#pragma once

// Deleting a contract, shared by DELETE /api/contracts/{o}/{p}/{c} and the settings tab's
// `delete-contract` action so both follow one rule with one set of texts: visible to the caller
// (else 404), host side (403 "Only the host organisation can delete contracts"),
// `can_delete_contracts` and a live project (403), and no approved progress claims or
// variations (409 with the counts in `details`). The contract's workflows and stored
// attachment files go with it.

#include <string>

#include "contracts/contract_access.hpp"
#include "http/envelope.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace contract_text {
inline constexpr std::string_view kDeleted = "Contract deleted successfully";
inline constexpr std::string_view kCannotDelete = "This contract cannot be deleted";
inline constexpr std::string_view kHostOnlyDelete =
    "Only the host organisation can delete contracts";
}  // namespace contract_text

// "It has 1 approved progress claim and 2 approved variations."
std::string deletion_refusal_details(std::int64_t approved_claims,
                                     std::int64_t approved_variations);

Reply delete_contract(Storage& storage, Log& log, const Project& project,
                      const ContractViewer& viewer, const std::string& contract_id);

}  // namespace ostrel::service
