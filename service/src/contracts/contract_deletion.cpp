/*
 * Checks whether a caller may delete a contract, asks the store to do it and turns each outcome
 * into a reply. The checks run in a fixed order and the first that fails decides the answer.
 * Storage errors are logged with their message, while the caller gets only a generic 500. The
 * store has the last word, since it reports the approved claims and variations, and workflows are
 * removed only after it confirms the deletion.
 */
#include "contracts/contract_deletion.hpp"

#include "contracts/contract_forms.hpp"
#include "core/log.hpp"
#include "storage/contract_store.hpp"
#include "storage/storage.hpp"
#include "workflows/workflow_engine.hpp"

namespace ostrel::service {

namespace {

// Only a count of exactly 1 takes the singular, so 0 reads "0 approved variations".
std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

Reply internal_error(Log& log, const Error& error) {
  log.error("contracts: deleting: " + error.message);
  return failure(500, text::kInternalError);
}

}  // namespace

std::string deletion_refusal_details(std::int64_t approved_claims,
                                     std::int64_t approved_variations) {
  return "It has " +
         counted(approved_claims, "approved progress claim", "approved progress claims") + " and " +
         counted(approved_variations, "approved variation", "approved variations") + ".";
}

Reply delete_contract(Storage& storage, Log& log, const Project& project,
                      const ContractViewer& viewer, const std::string& contract_id) {
  ContractStore store(storage);
  auto sight = contract_sight(store, viewer, contract_id);
  if (!sight) {
    return internal_error(log, sight.error());
  }
  // Comes before the 403 checks, so a caller who cannot see the contract learns only that it was
  // not found.
  if (!sight->visible) {
    return failure(404, contract_text::kContractNotFound);
  }
  if (!viewer.is_host) {
    return failure(403, contract_text::kHostOnlyDelete);
  }
  if (viewer.archived) {
    return failure(403, text::kProjectArchived);
  }
  if (!viewer.can_delete) {
    return failure(403, text::kNoPermission);
  }
  auto deleted = store.delete_contract(project.id, contract_id);
  if (!deleted) {
    return internal_error(log, deleted.error());
  }
  // Not deleted with both counts at zero means there was nothing to remove, which is answered as
  // 404.
  if (!deleted->deleted) {
    if (deleted->approved_claims > 0 || deleted->approved_variations > 0) {
      return json_reply(409, {{"success", false},
                              {"message", contract_text::kCannotDelete},
                              {"error", contract_text::kCannotDelete},
                              {"details", deletion_refusal_details(deleted->approved_claims,
                                                                   deleted->approved_variations)}});
    }
    return failure(404, contract_text::kContractNotFound);
  }
  // The contract's workflows are not records of their own: they go once the contract has.
  if (auto removed =
          WorkflowEngine(storage).delete_record_workflows(project, "contract", contract_id);
      !removed) {
    // The contract is already gone here, so a failure is logged and the reply still reports
    // success.
    log.error("contracts: removing the workflows of " + contract_id + ": " +
              removed.error().message);
  }
  return success({{"message", contract_text::kDeleted}});
}

}  // namespace ostrel::service
