#pragma once

// The approval workflow engine. The service owns a workflow's state: who may act on the step in
// progress, approving it onward, rejecting it back to an earlier step or cancelling it, and the
// history. Record modules (contracts, progress claims, variations, submittals) start workflows
// for their records and pass their users' decisions through here; a decision on a step that is
// not in progress, or by someone who may not act on it, is refused.
//
// Who may act on a step: its named reviewers, each once per round; a step without reviewers
// (from an organisation template) is open to the project members holding the record kind's
// approval code (see workflow_kinds.hpp), and one approval completes it. A step completes when
// every reviewer has approved; the next one then starts, and after the last the workflow is
// completed. A rejection with a step to revert to sends the workflow back there (that step and
// every later one start a new round); a rejection without one cancels the workflow.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"
#include "storage/workflow_rows.hpp"

namespace ostrel::service {

class Storage;

// A call the engine turns down: 400 bad input, 403 may not act, 404 unknown, 409 not active.
struct WorkflowRefusal {
  int status = 400;
  std::string message;
};

template <class T>
using WorkflowOutcome = std::variant<T, WorkflowRefusal>;

namespace workflow_text {
inline constexpr std::string_view kNotActive = "This workflow is no longer active";
inline constexpr std::string_view kStepNotActive = "This step is not active";
inline constexpr std::string_view kNotApprover = "You are not an approver for this step";
inline constexpr std::string_view kAlreadyResponded = "You have already responded to this step";
inline constexpr std::string_view kRevertNotEarlier = "You can only revert to an earlier step";
inline constexpr std::string_view kAlreadyRunning = "This record already has an active workflow";
inline constexpr std::string_view kTemplateNotFound = "Workflow template not found";
inline constexpr std::string_view kWrongTemplateType =
    "This workflow template is not for this kind of record";
inline constexpr std::string_view kWorkflowNotFound = "Workflow not found";
}  // namespace workflow_text

// Who is looking at or acting on a workflow: the user and their permission set in its project.
struct WorkflowActor {
  const User& user;
  const nlohmann::json& permissions;
};

struct WorkflowDecision {
  bool approve = true;
  std::string step_id;
  std::optional<std::string> comments;
  std::optional<int> revert_to_step;  // rejections only; none cancels the workflow
};

class WorkflowEngine {
 public:
  explicit WorkflowEngine(Storage& storage) : storage_(storage) {}

  // Starts a workflow for the record from a template of the project or of its organisation
  // (of the type that matches the record kind), copying its steps: step 1 in progress,
  // activities `created` and `started`. 409 while the record has an active workflow.
  Result<WorkflowOutcome<WorkflowInstance>> start(const Project& project,
                                                  std::string_view record_kind,
                                                  const std::string& record_id,
                                                  const std::string& template_id,
                                                  const User& started_by);

  // The instance as the actor sees it (`workflowStatus`); nothing when it is not of the project.
  Result<std::optional<nlohmann::json>> view(const Project& project, const std::string& instance_id,
                                             const WorkflowActor& actor);
  // The record's newest workflow as the actor sees it; nothing when it has none.
  Result<std::optional<nlohmann::json>> view_record(const Project& project,
                                                    std::string_view record_kind,
                                                    const std::string& record_id,
                                                    const WorkflowActor& actor);

  // Applies the actor's decision and answers the instance as they now see it.
  Result<WorkflowOutcome<nlohmann::json>> decide(const Project& project,
                                                 const std::string& instance_id,
                                                 const WorkflowActor& actor,
                                                 const WorkflowDecision& decision);
  // The same on the record's newest workflow (404 when it has none).
  Result<WorkflowOutcome<nlohmann::json>> decide_record(const Project& project,
                                                        std::string_view record_kind,
                                                        const std::string& record_id,
                                                        const WorkflowActor& actor,
                                                        const WorkflowDecision& decision);

  // approvalsData: {claims, contracts, variations, tabCounts, organisations}: the active
  // workflows of the project waiting on the actor now (isReadyForAction) or at a later step
  // (isUpcoming).
  Result<nlohmann::json> approvals(const Project& project, const WorkflowActor& actor);
  // How many approvals entries are ready for the actor.
  Result<std::int64_t> ready_count(const Project& project, const WorkflowActor& actor);

  // For a record that is deleted: its workflows go with it.
  Result<std::int64_t> delete_record_workflows(const Project& project, std::string_view record_kind,
                                               const std::string& record_id);

 private:
  Storage& storage_;
};

// "Step {current} of {total}: {step name}", as registers and the approvals page show it.
std::string workflow_status_text(const WorkflowInstance& instance);

}  // namespace ostrel::service
