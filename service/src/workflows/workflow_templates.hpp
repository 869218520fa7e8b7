#pragma once

// Workflow templates as the service reads them from a form and sends them back: the template
// form's checks (in the order the editor shows them), the JSON shape, and the lists other
// features' pages carry (the project's own templates, the organisation's with the project's
// switch, the templates a project may start a workflow from).

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"
#include "storage/workflow_rows.hpp"

namespace ostrel::service {

class Storage;

inline constexpr std::size_t kMaxWorkflowSteps = 50;
inline constexpr std::size_t kMaxStepReviewers = 50;

bool is_workflow_template_type(std::string_view type);

// A form that failed its checks: the first problem's text.
struct TemplateFormProblem {
  std::string message;
};

// The template the body describes: name, description, templateType, steps (numbered 1..n in the
// order given; ids kept when they are plain ids, else new). `project_members` is given for a
// project template: every step needs an approver, each one a member of the project. An
// organisation template keeps no approvers. Ids, owner and times are left to the caller.
std::variant<WorkflowTemplate, TemplateFormProblem> read_template_form(
    const nlohmann::json& body, const std::set<std::string>* project_members);

// {id, name, description, templateType, steps: [{id, name, description, order, reviewers:
// [{id, type, userId, isRequired, userName}], isRequired, allowParallel}], organisationId,
// projectId, isActive (organisation templates listed for a project), dateCreated}
nlohmann::json workflow_template_json(const WorkflowTemplate& workflow_template);

struct WorkflowTemplateLists {
  nlohmann::json organisation_templates = nlohmann::json::array();  // with isActive per project
  nlohmann::json project_templates = nlohmann::json::array();       // the project's own
};

// The organisation's templates (each with the project's `isActive` when a project is named)
// and the project's own, each by name.
Result<WorkflowTemplateLists> workflow_templates_json(Storage& storage,
                                                      const std::string& organisation_id,
                                                      const std::optional<std::string>& project_id);

// The templates a project may start a workflow from: organisation templates switched on in it
// and its own, optionally of one type.
Result<std::vector<WorkflowTemplate>> active_workflow_templates(
    Storage& storage, const Project& project, const std::optional<std::string>& template_type);

}  // namespace ostrel::service
