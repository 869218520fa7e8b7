// Decisions on a contract's execution workflow. The engine decides who may act and what a
// decision does; this call only finds the contract the caller may see and names the outcome.

#include "contracts/contract_settings_common.hpp"
#include "core/text.hpp"
#include "storage/storage.hpp"
#include "workflows/workflow_engine.hpp"

namespace ostrel::service {

namespace {

// Counted in characters after trimming. The refusal text in read_decision spells the number out,
// so the two have to change together.
constexpr std::size_t kMaxCommentCharacters = 5000;
constexpr std::string_view kApproved = "Step approved successfully";
constexpr std::string_view kRecorded = "Workflow decision recorded";

// {action: approved | rejected, stepId, comments, revertToStep (rejections; none cancels)}
SettingsStep<WorkflowDecision> read_decision(const nlohmann::json& body) {
  // Turns the body into a decision or the first refusal that applies, checking action, step,
  // comments and revert target in that order. It expects a JSON object, which decide makes sure of
  // beforehand.
  const std::optional<std::string> action = body_text(body, "action");
  if (!action || (*action != "approved" && *action != "rejected")) {
    return failure(400, "Please choose to approve or reject");
  }
  WorkflowDecision decision;
  decision.approve = *action == "approved";
  const std::optional<std::string> step_id = body_text(body, "stepId");
  if (!step_id || step_id->empty()) {
    return failure(400, "stepId is required");
  }
  decision.step_id = *step_id;
  const std::optional<std::string> comments = body_text(body, "comments");
  if (!comments) {
    return failure(400, text::kBadRequest);
  }
  // Trimming comes before counting, so 5000 characters followed by ten spaces still pass. A
  // comment of spaces only becomes empty and is left unset.
  std::string kept = trimmed(*comments);
  if (character_count(kept) > kMaxCommentCharacters) {
    return failure(400, "Comments must be at most 5000 characters");
  }
  if (!kept.empty()) {
    decision.comments = std::move(kept);
  }
  // The null default makes a missing key and an explicit null the same. An approval ignores this
  // value whatever it holds.
  const nlohmann::json revert = body.value("revertToStep", nlohmann::json());
  if (!decision.approve && !revert.is_null() && !(revert.is_string() && revert.empty())) {
    if (revert.is_number_integer()) {
      decision.revert_to_step = revert.get<int>();
    } else if (revert.is_string() && revert.get_ref<const std::string&>().size() <= 4 &&
               revert.get_ref<const std::string&>().find_first_not_of("0123456789") ==
                   std::string::npos) {
      decision.revert_to_step = std::stoi(revert.get<std::string>());
    } else {
      return failure(400, workflow_text::kRevertNotEarlier);
    }
  }
  return decision;
}

// An approval that completed its step (the workflow moved on or finished); one that still
// waits for other reviewers is only recorded.
bool step_completed(const nlohmann::json& workflow, const std::string& step_id) {
  // The key must be tested before it is read, because operator[] on a const JSON object may not be
  // used with a missing key. A workflow without a steps array counts as not completed.
  if (!workflow.contains("steps") || !workflow["steps"].is_array()) {
    return false;
  }
  for (const nlohmann::json& step : workflow["steps"]) {
    if (step.value("id", "") == step_id) {
      return step.value("status", "") == "completed";
    }
  }
  return false;
}

// Answers in three layers: a caller or body that is refused here, a failure while the engine
// works, and a refusal by the engine, which brings its own status and message.
Reply decide(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  auto seen = seen_contract(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen)) {
    return std::move(*refused);
  }
  if (!context.body.is_object()) {
    return failure(400, text::kBadRequest);
  }
  auto decision = read_decision(context.body);
  if (auto* refused = std::get_if<Reply>(&decision)) {
    return std::move(*refused);
  }
  // Refers into decision, which therefore has to live until the reply is built.
  const WorkflowDecision& chosen = std::get<WorkflowDecision>(decision);
  WorkflowEngine engine(deps.storage);
  auto decided = engine.decide_record(*context.project, kContractRecordKind,
                                      std::get<SeenContract>(seen).row.id,
                                      {*context.user, context.permissions}, chosen);
  if (!decided) {
    return contract_settings_error(deps, "deciding on a workflow", decided.error());
  }
  if (auto* refusal = std::get_if<WorkflowRefusal>(&*decided)) {
    return failure(refusal->status, refusal->message);
  }
  nlohmann::json workflow = std::get<nlohmann::json>(std::move(*decided));
  // This has to be worked out before the reply, which moves the workflow away. If one of two
  // reviewers approves and the step stays open, the text is the recorded one, and a rejection gets
  // that text too.
  const bool approved = chosen.approve && step_completed(workflow, chosen.step_id);
  return success(
      {{"workflow", std::move(workflow)}, {"message", approved ? kApproved : kRecorded}});
}

}  // namespace

// The view right is enough to reach this call, since the engine receives the user and permissions
// and decides who may act.
std::vector<Route> contract_workflow_routes(const ContractSettingsRoutesDeps& deps) {
  return {
      Route{"POST", "/api/contracts/{organisationId}/{projectId}/{contractId}/workflow",
            Access::project_member, PermissionRequirement{"contracts", "can_view_contracts"}, false,
            BodyKind::json, [deps](RequestContext& context) { return decide(deps, context); }},
  };
}

}  // namespace ostrel::service
