/*
 * Holds the fixed table of record kinds that can have a workflow, each tied to its template type,
 * approvals tab, and the module and code that allow approval. Lookups return pointers into static
 * storage, so they stay valid for the whole run.
 */
#include "workflows/workflow_kinds.hpp"

#include <array>

#include "contracts/contract_approvals.hpp"

namespace ostrel::service {

namespace {

constexpr std::array kWorkflowRecordKinds = {
    WorkflowRecordKind{"contract", "contract_execution", "contracts", "contracts",
                       "can_edit_contracts", describe_contract_for_approvals},
    WorkflowRecordKind{"progress_claim", "progress_claim", "claims", "contracts",
                       "can_approve_progress_claims"},
    WorkflowRecordKind{"variation", "variation", "variations", "contracts",
                       "can_approve_variations"},
    WorkflowRecordKind{"submittal", "submittal", "", "submittals", "can_review_submittals"},
};

}  // namespace

std::span<const WorkflowRecordKind> workflow_record_kinds() { return kWorkflowRecordKinds; }

// Matches the exact name and returns null for an unknown kind, which callers must check.
const WorkflowRecordKind* find_workflow_record_kind(std::string_view kind) {
  for (const WorkflowRecordKind& found : kWorkflowRecordKinds) {
    if (found.kind == kind) {
      return &found;
    }
  }
  return nullptr;
}

}  // namespace ostrel::service
