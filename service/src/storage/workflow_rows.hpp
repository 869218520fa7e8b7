#pragma once

// Approval workflows as the storage module keeps them: templates (an organisation's, or a
// project's own), the projects' switches for organisation templates, and running instances
// with the steps they started with, the responses of each step and their activity history.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::service {

struct WorkflowReviewer {
  std::string id;
  std::string user_id;
  std::string user_name;  // filled in when read; the user's current name
};

struct WorkflowTemplateStep {
  std::string id;
  int order = 1;
  std::string name;
  std::optional<std::string> description;
  std::vector<WorkflowReviewer> reviewers;  // none in organisation templates
};

struct WorkflowTemplate {
  std::string id;
  std::string organisation_id;
  std::optional<std::string> project_id;  // a project's own template
  std::string name;
  std::optional<std::string> description;
  std::string template_type;  // progress_claim, variation, contract_execution, submittal
  std::vector<WorkflowTemplateStep> steps;
  std::optional<std::string> created_by;
  std::string created_at;
  std::string updated_at;
  // An organisation template listed for a project: whether the project uses it.
  std::optional<bool> is_active;
};

// One person's answer on a step in one round of it.
struct WorkflowResponse {
  std::string user_id;
  std::string user_name;
  std::string decision;  // approved, rejected
  std::optional<std::string> comments;
  std::string created_at;
};

struct WorkflowStep {
  std::string id;
  int order = 1;
  std::string name;
  std::optional<std::string> description;
  // The step's named reviewers; none means the project members holding the record kind's
  // approval code may act on it.
  std::vector<WorkflowReviewer> reviewers;
  std::string status;  // pending, in_progress, completed, skipped
  // A step sent back to by a rejection starts a new round; only the current round's responses
  // count (and are read) for the step, while the activities keep every one.
  int round = 1;
  std::vector<WorkflowResponse> responses;  // of the current round
};

struct WorkflowActivity {
  std::string id;
  std::string action;  // created, started, responded, completed, cancelled
  std::string description;
  nlohmann::json metadata = nlohmann::json::object();
  std::optional<std::string> user_id;
  std::string user_name;
  std::string user_email;
  std::string created_at;
};

struct WorkflowInstance {
  std::string id;
  std::string organisation_id;
  std::string project_id;
  std::string record_kind;  // contract, progress_claim, variation, submittal
  std::string record_id;
  std::optional<std::string> template_id;  // gone when the template was deleted
  std::string template_name;
  std::string status;    // active, completed, cancelled
  int current_step = 1;  // the step in progress, else where the workflow ended
  std::optional<std::string> started_by;
  std::string created_at;
  std::string updated_at;
  std::vector<WorkflowStep> steps;           // by order
  std::vector<WorkflowActivity> activities;  // oldest first
};

// A change the engine decided for an instance, applied in the transaction that read it.
struct WorkflowStepChange {
  std::string step_id;
  std::string status;
  bool new_round = false;
};

struct WorkflowResponseChange {
  std::string step_id;
  int round = 1;
  WorkflowResponse response;
};

struct WorkflowChange {
  std::vector<WorkflowStepChange> steps;
  std::optional<WorkflowResponseChange> response;
  std::optional<std::string> status;
  std::optional<int> current_step;
  std::vector<WorkflowActivity> activities;  // ids and times are given by the store
};

// An instance waiting on a person, for the approvals page and the badge: active instances of
// the projects someone belongs to.
struct ProjectWorkflows {
  std::string project_id;
  std::vector<WorkflowInstance> instances;
};

}  // namespace ostrel::service
