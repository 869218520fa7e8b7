/*
 * Fills a demo project with three two-step approval templates, written through the writer in the
 * demo context. Two belong to the organisation and are passed along with the project's id; the
 * third is owned by the project itself. sample_template only builds the values, and
 * seed_demo_workflows stores them, stopping at the first failure.
 */
#include "workflows/workflow_demo.hpp"

#include <initializer_list>

#include "core/clock.hpp"
#include "core/random_ids.hpp"

namespace ostrel::service {

namespace {

constexpr std::size_t kStepIdLength = 8;

// The project is left unset, so the result is an organisation template until the caller assigns
// one. Without an approver the steps have no reviewers.
WorkflowTemplate sample_template(const DemoContext& context, std::string name,
                                 std::string description, std::string type,
                                 std::initializer_list<const char*> steps,
                                 const std::optional<std::string>& approver) {
  WorkflowTemplate made;
  made.id = random_id();
  made.organisation_id = context.organisation_id;
  made.name = std::move(name);
  made.description = std::move(description);
  made.template_type = std::move(type);
  made.created_by = context.user.id;
  made.created_at = now_iso();
  for (const char* step_name : steps) {
    WorkflowTemplateStep step;
    step.id = random_id(kStepIdLength);
    // Taken before the step is appended, so the numbering starts at 1: size 0 gives 1, size 1
    // gives 2.
    step.order = static_cast<int>(made.steps.size()) + 1;
    step.name = step_name;
    if (approver) {
      step.reviewers.push_back({random_id(kStepIdLength), *approver, {}});
    }
    made.steps.push_back(std::move(step));
  }
  return made;
}

}  // namespace

Result<void> seed_demo_workflows(DemoContext& context) {
  const WorkflowTemplate claims = sample_template(
      context, "Standard Progress Claim Approval",
      "The contract administrator reviews each progress claim, then the project manager approves "
      "it.",
      "progress_claim", {"Contract Administrator Review", "Project Manager Approval"},
      std::nullopt);
  const WorkflowTemplate variations = sample_template(
      context, "Variation Approval",
      "Variations are reviewed for cost and time before the project manager approves them.",
      "variation", {"Commercial Review", "Project Manager Approval"}, std::nullopt);
  for (const WorkflowTemplate* organisation_template : {&claims, &variations}) {
    // A failure is returned at once; templates already written are not undone here.
    if (auto made =
            context.writer.create_workflow_template(*organisation_template, context.project_id);
        !made) {
      return made;
    }
  }
  WorkflowTemplate execution = sample_template(
      context, "Contract Execution Approval",
      "Contracts are checked and signed off before they are executed.", "contract_execution",
      {"Contract Review", "Execution Sign-off"}, context.user.id);
  // Setting the project makes this the project's own template, so no separate project id is passed
  // to the writer. Its steps name the demo user as reviewer.
  execution.project_id = context.project_id;
  return context.writer.create_workflow_template(execution, std::nullopt);
}

}  // namespace ostrel::service
