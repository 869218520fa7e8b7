/*
 * Turns a submitted template form into a checked WorkflowTemplate, and stored templates into JSON
 * for clients. The reader cleans and checks the input, stops at the first problem and returns its
 * text; it leaves ids and ownership of the template itself to its caller. The two functions at the
 * end read through WorkflowStore, one sorting templates into organisation and project lists, the
 * other keeping those a project can use.
 */
#include "workflows/workflow_templates.hpp"

#include <array>

#include "core/random_ids.hpp"
#include "core/text.hpp"
#include "storage/workflow_store.hpp"

namespace ostrel::service {

namespace {

// The types a template may have, matched exactly and with case. A new type has to be added here,
// and the array size with it, before forms or list filters accept it.
constexpr std::array<std::string_view, 4> kTemplateTypes = {"progress_claim", "variation",
                                                            "contract_execution", "submittal"};
// The limits count characters, not bytes, and the messages below repeat the numbers as text, so
// change both together.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxDescriptionLength = 2000;
constexpr std::size_t kMaxIdLength = 64;
// Step and reviewer ids need to be unique only within one template, so a short id is enough;
// given_or_new_id draws again on a clash.
constexpr std::size_t kStepIdLength = 8;

std::string text_at(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    return {};
  }
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Text of blanks only counts as not given, so it reaches the client as null and not as an empty
// string.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
  std::string value = trimmed(text_at(object, key));
  return value.empty() ? std::nullopt : std::optional(std::move(value));
}

bool is_plain_id(const std::string& id) {
  if (id.empty() || id.size() > kMaxIdLength) {
    return false;
  }
  for (const char c : id) {
    if (!is_id_character(c)) {
      return false;
    }
  }
  return true;
}

// The client's id when it is a plain id not used yet in this template, else a new one.
std::string given_or_new_id(const nlohmann::json& item, std::set<std::string>& used) {
  std::string id = text_at(item, "id");
  // Replaces a bad id silently instead of refusing the form. If two steps both send "a1", the
  // first keeps it and the second gets a random one.
  if (!is_plain_id(id) || used.contains(id)) {
    do {
      id = random_id(kStepIdLength);
    } while (used.contains(id));
  }
  used.insert(id);
  return id;
}

// Puts the step's number after the message, as in "Please enter a name for step 2".
std::string step_text(std::string_view text, std::size_t number) {
  return std::string(text) + " " + std::to_string(number);
}

nlohmann::json optional_json(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

bool is_workflow_template_type(std::string_view type) {
  for (const std::string_view known : kTemplateTypes) {
    if (known == type) {
      return true;
    }
  }
  return false;
}

// A null project_members means an organisation template, whose reviewers are ignored; otherwise
// each step needs 1 to kMaxStepReviewers approvers from that set.
std::variant<WorkflowTemplate, TemplateFormProblem> read_template_form(
    const nlohmann::json& body, const std::set<std::string>* project_members) {
  WorkflowTemplate form;
  form.name = trimmed(text_at(body, "name"));
  if (form.name.empty()) {
    return TemplateFormProblem{"Please enter a template name"};
  }
  if (character_count(form.name) > kMaxNameLength) {
    return TemplateFormProblem{"Template name must be at most 255 characters"};
  }
  form.description = optional_text(body, "description");
  if (form.description && character_count(*form.description) > kMaxDescriptionLength) {
    return TemplateFormProblem{"Description must be at most 2000 characters"};
  }
  // `value` throws on anything but an object, hence the test first. A missing list then fails the
  // array check below.
  const nlohmann::json steps =
      body.is_object() ? body.value("steps", nlohmann::json()) : nlohmann::json();
  if (!steps.is_array() || steps.empty()) {
    return TemplateFormProblem{"Please add at least one step"};
  }
  if (steps.size() > kMaxWorkflowSteps) {
    return TemplateFormProblem{"A template can have at most 50 steps"};
  }
  std::set<std::string> step_ids;
  // Shared by all steps, so a reviewer id is unique across the whole template and not just within
  // its step.
  std::set<std::string> reviewer_ids;
  for (const nlohmann::json& item : steps) {
    WorkflowTemplateStep step;
    // The order is the position in the list, from 1; an order sent by the client is not read.
    step.order = static_cast<int>(form.steps.size()) + 1;
    step.id = given_or_new_id(item, step_ids);
    step.name = trimmed(text_at(item, "name"));
    if (step.name.empty()) {
      return TemplateFormProblem{step_text("Please enter a name for step", step.order)};
    }
    if (character_count(step.name) > kMaxNameLength) {
      return TemplateFormProblem{
          step_text("Please enter a shorter name (at most 255 characters) for step", step.order)};
    }
    step.description = optional_text(item, "description");
    if (step.description && character_count(*step.description) > kMaxDescriptionLength) {
      return TemplateFormProblem{step_text(
          "Please enter a shorter description (at most 2000 characters) for step", step.order)};
    }
    // Organisation templates name no people: each project assigns its own approvers.
    const nlohmann::json reviewers =
        item.is_object() ? item.value("reviewers", nlohmann::json()) : nlohmann::json();
    if (project_members != nullptr && reviewers.is_array()) {
      std::set<std::string> named;
      for (const nlohmann::json& reviewer : reviewers) {
        const std::string user_id = text_at(reviewer, "userId");
        // Entries without a user and repeats within a step are dropped without a message. The set
        // is new for each step, so one person may approve several steps.
        if (user_id.empty() || named.contains(user_id)) {
          continue;
        }
        named.insert(user_id);
        step.reviewers.push_back({given_or_new_id(reviewer, reviewer_ids), user_id, {}});
      }
    }
    form.steps.push_back(std::move(step));
  }
  // Runs after all steps are read, so problems with names come first: if step 1 has no approver
  // and step 3 no name, the message is about step 3.
  if (project_members != nullptr) {
    for (const WorkflowTemplateStep& step : form.steps) {
      if (step.reviewers.empty()) {
        return TemplateFormProblem{
            step_text("Please add at least one approver for step", step.order)};
      }
      // Counted after repeats were dropped, so naming someone twice does not use up the limit.
      if (step.reviewers.size() > kMaxStepReviewers) {
        return TemplateFormProblem{
            step_text("Please add at most 50 approvers for step", step.order)};
      }
    }
    for (const WorkflowTemplateStep& step : form.steps) {
      for (const WorkflowReviewer& reviewer : step.reviewers) {
        if (!project_members->contains(reviewer.user_id)) {
          return TemplateFormProblem{
              step_text("Every approver must be a member of this project: check step", step.order)};
        }
      }
    }
  }
  form.template_type = text_at(body, "templateType");
  if (!is_workflow_template_type(form.template_type)) {
    return TemplateFormProblem{"Please choose a workflow type"};
  }
  return form;
}

nlohmann::json workflow_template_json(const WorkflowTemplate& workflow_template) {
  nlohmann::json steps = nlohmann::json::array();
  for (const WorkflowTemplateStep& step : workflow_template.steps) {
    nlohmann::json reviewers = nlohmann::json::array();
    for (const WorkflowReviewer& reviewer : step.reviewers) {
      // Type and isRequired are fixed values, as are isRequired and allowParallel on the step
      // below; the form reader does not take them from clients.
      reviewers.push_back({{"id", reviewer.id},
                           {"type", "user"},
                           {"userId", reviewer.user_id},
                           {"isRequired", true},
                           {"userName", reviewer.user_name}});
    }
    steps.push_back({{"id", step.id},
                     {"name", step.name},
                     {"description", optional_json(step.description)},
                     {"order", step.order},
                     {"reviewers", std::move(reviewers)},
                     {"isRequired", true},
                     {"allowParallel", false}});
  }
  nlohmann::json json = {{"id", workflow_template.id},
                         {"name", workflow_template.name},
                         {"description", optional_json(workflow_template.description)},
                         {"templateType", workflow_template.template_type},
                         {"steps", std::move(steps)},
                         {"organisationId", workflow_template.organisation_id},
                         {"projectId", optional_json(workflow_template.project_id)},
                         {"dateCreated", workflow_template.created_at}};
  // The key is left out when the store gave no setting, so clients can tell "not set" from false.
  if (workflow_template.is_active) {
    json["isActive"] = *workflow_template.is_active;
  }
  return json;
}

Result<WorkflowTemplateLists> workflow_templates_json(
    Storage& storage, const std::string& organisation_id,
    const std::optional<std::string>& project_id) {
  // No type filter: templates of every type are returned together.
  auto templates = WorkflowStore(storage).list_templates(organisation_id, project_id, std::nullopt);
  if (!templates) {
    return templates.error();
  }
  WorkflowTemplateLists lists;
  for (const WorkflowTemplate& found : *templates) {
    (found.project_id ? lists.project_templates : lists.organisation_templates)
        .push_back(workflow_template_json(found));
  }
  return lists;
}

Result<std::vector<WorkflowTemplate>> active_workflow_templates(
    Storage& storage, const Project& project, const std::optional<std::string>& template_type) {
  auto templates =
      WorkflowStore(storage).list_templates(project.organisation_id, project.id, template_type);
  if (!templates) {
    return templates.error();
  }
  std::vector<WorkflowTemplate> active;
  for (WorkflowTemplate& found : *templates) {
    // A project's own templates always count. An organisation template counts only when switched
    // on for this project; one with no setting is treated as off.
    if (found.project_id || found.is_active.value_or(false)) {
      active.push_back(std::move(found));
    }
  }
  return active;
}

}  // namespace ostrel::service
