#pragma once

// The kinds of record an approval workflow runs for. Each names the template type it starts
// from, the tab of the approvals page it is listed on, the permission code that lets project
// members act on a step without named reviewers, and how its record is described on the
// approvals page. A module that keeps such records fills in its describe function here.

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

// The record's own fields for its approvals entry (for a contract: contractNumber, title,
// contractedCompany {id, name} or null, status, contractValue, currency), as the viewer may see
// them; nothing when the record no longer exists or is hidden from the viewer, which leaves the
// entry out and makes the workflow itself unknown to them.
using WorkflowRecordDescriber = Result<std::optional<nlohmann::json>> (*)(
    Storage& storage, const Project& project, const std::string& record_id, const User& viewer,
    const nlohmann::json& permissions);

struct WorkflowRecordKind {
  std::string_view kind;           // workflow_instances.record_kind
  std::string_view template_type;  // the templates it starts from
  std::string_view approvals_tab;  // approvalsData key; empty: not on the approvals page
  std::string_view module;         // the code that opens steps without reviewers
  std::string_view code;
  WorkflowRecordDescriber describe = nullptr;  // null: the entry carries no record fields
};

std::span<const WorkflowRecordKind> workflow_record_kinds();
const WorkflowRecordKind* find_workflow_record_kind(std::string_view kind);

}  // namespace ostrel::service
