/*
 * Runs approval workflows over instances kept in WorkflowStore. Starting one copies a template's
 * steps into a new instance; a decision is then planned by plan_decision against the instance the
 * store hands to the update callback, and comes out as either a WorkflowChange or a
 * WorkflowRefusal. Reads go through view_json, which combines the instance, the project's Roster
 * and the actor's permissions into what that person may see and do. The engine keeps no workflow
 * state between calls. Storage failures travel as the error of the outer Result, while turned-down
 * calls are a WorkflowRefusal inside a successful one.
 */
#include "workflows/workflow_engine.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "access/permissions.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/workflow_store.hpp"
#include "workflows/workflow_kinds.hpp"

namespace ostrel::service {

namespace {

// Instances are active, completed or cancelled; steps are pending, in_progress, completed or
// skipped, with kCompleted shared by both. The texts are written to the store, compared when read
// back and sent out in the JSON, so changing one also affects rows already stored.
constexpr std::string_view kActive = "active";
constexpr std::string_view kCompleted = "completed";
constexpr std::string_view kCancelled = "cancelled";
constexpr std::string_view kPending = "pending";
constexpr std::string_view kInProgress = "in_progress";
constexpr std::string_view kSkipped = "skipped";

// Falls back from the full name to whichever half is filled in, then to the email: "Ann" with no
// last name gives "Ann", without a stray space.
std::string person_name(const User& user) {
  if (!user.first_name.empty() && !user.last_name.empty()) {
    return user.first_name + " " + user.last_name;
  }
  if (!user.first_name.empty() || !user.last_name.empty()) {
    return user.first_name.empty() ? user.last_name : user.first_name;
  }
  return user.email;
}

// An absent value becomes JSON null, so the key stays in the object instead of disappearing.
nlohmann::json optional_json(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

// The project's members, for the participants of steps without named reviewers.
class Roster {
 public:
  // Reads the people once, so a caller that goes through many steps or instances can reuse them
  // without another storage call.
  static Result<Roster> of(Storage& storage, const Project& project) {
    auto people = storage.list_project_people(project.id);
    if (!people) {
      return people.error();
    }
    Roster roster;
    roster.people_ = std::move(*people);
    return roster;
  }

  // Members holding the kind's approval code, by name.
  std::vector<std::pair<std::string, std::string>> holders(const WorkflowRecordKind* kind) const {
    std::vector<std::pair<std::string, std::string>> found;
    // A record kind that is not in the table has no approval code, so nobody can hold it.
    if (kind == nullptr) {
      return found;
    }
    for (const DirectoryPerson& person : people_) {
      if (holds_permission(person.project_permissions, kind->module, kind->code)) {
        found.emplace_back(person.user.id, person_name(person.user));
      }
    }
    // Names compare byte by byte, so upper case sorts before lower case: "Zoe" comes before
    // "adam".
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return found;
  }

 private:
  std::vector<DirectoryPerson> people_;
};

// The pointer leads into step.responses, so it is valid only while the step is alive and its
// responses are unchanged. Null means this user has no response on the step.
const WorkflowResponse* response_of(const WorkflowStep& step, const std::string& user_id) {
  for (const WorkflowResponse& response : step.responses) {
    if (response.user_id == user_id) {
      return &response;
    }
  }
  return nullptr;
}

bool holds_kind_code(const nlohmann::json& permissions, const WorkflowRecordKind* kind) {
  return kind != nullptr && holds_permission(permissions, kind->module, kind->code);
}

// Named reviewers take precedence: once a step has any, holding the approval code gives no right
// to act on it. The code counts only when the reviewer list is empty.
bool is_participant(const WorkflowStep& step, const std::string& user_id, bool holds_code) {
  if (step.reviewers.empty()) {
    return holds_code;
  }
  return std::any_of(step.reviewers.begin(), step.reviewers.end(),
                     [&user_id](const WorkflowReviewer& r) { return r.user_id == user_id; });
}

// Starting, approving and reverting each leave at most one step in progress, so the first match is
// the current step. Null is the normal result for a finished or cancelled workflow.
const WorkflowStep* step_in_progress(const WorkflowInstance& instance) {
  for (const WorkflowStep& step : instance.steps) {
    if (step.status == kInProgress) {
      return &step;
    }
  }
  return nullptr;
}

// Gives a plain yes or no for the views. plan_decision tests the same conditions one at a time to
// give each its own refusal, so a new condition has to go into both, or the view would offer an
// action that is then refused.
bool can_act(const WorkflowInstance& instance, const WorkflowStep& step, const std::string& user_id,
             bool holds_code) {
  return instance.status == kActive && step.status == kInProgress &&
         is_participant(step, user_id, holds_code) && response_of(step, user_id) == nullptr;
}

// The response pointer borrows from the instance's step and is null for someone who has not
// answered, so a Participant must not outlive that instance.
struct Participant {
  std::string user_id;
  std::string user_name;
  const WorkflowResponse* response = nullptr;
};

// A step's people: its reviewers; for a step without reviewers, whoever answered it and, while
// it may still be answered, the members holding the approval code.
std::vector<Participant> participants(const WorkflowStep& step, const WorkflowRecordKind* kind,
                                      const Roster& roster) {
  std::vector<Participant> found;
  if (!step.reviewers.empty()) {
    for (const WorkflowReviewer& reviewer : step.reviewers) {
      found.push_back({reviewer.user_id, reviewer.user_name, response_of(step, reviewer.user_id)});
    }
    return found;
  }
  // Answers go in first, so a member who has responded and also holds the code is listed once,
  // with the response attached. People who answered stay listed even if they have since left the
  // project or lost the code.
  std::set<std::string> listed;
  for (const WorkflowResponse& response : step.responses) {
    if (listed.insert(response.user_id).second) {
      found.push_back({response.user_id, response.user_name, &response});
    }
  }
  // After a step is completed or skipped, the members who could have answered no longer matter,
  // and only those who did are shown.
  if (step.status == kPending || step.status == kInProgress) {
    for (const auto& [user_id, name] : roster.holders(kind)) {
      if (listed.insert(user_id).second) {
        found.push_back({user_id, name, nullptr});
      }
    }
  }
  return found;
}

// An archived project is read-only: nobody can act on its workflows.
nlohmann::json view_json(const Project& project, const WorkflowInstance& instance,
                         const WorkflowActor& actor, const Roster& roster) {
  const bool writable = !project.archived_at.has_value();
  const WorkflowRecordKind* kind = find_workflow_record_kind(instance.record_kind);
  // Worked out once for the whole instance, as the code depends on the record kind and not on the
  // step. An unknown kind gives false, which leaves only named reviewers able to act.
  const bool holds_code = holds_kind_code(actor.permissions, kind);
  nlohmann::json steps = nlohmann::json::array();
  std::optional<std::string> active_step;
  for (const WorkflowStep& step : instance.steps) {
    nlohmann::json people = nlohmann::json::array();
    for (const Participant& participant : participants(step, kind, roster)) {
      const WorkflowResponse* response = participant.response;
      // Someone who has not answered still gets all the keys, with null for status, date and
      // comments.
      people.push_back(
          {{"userId", participant.user_id},
           {"userName", participant.user_name},
           {"hasResponded", response != nullptr},
           {"responseStatus", response ? nlohmann::json(response->decision) : nlohmann::json()},
           {"responseDate", response ? nlohmann::json(response->created_at) : nlohmann::json()},
           {"comments", response ? optional_json(response->comments) : nlohmann::json()}});
    }
    // At most one step is in progress, so this is set no more than once. userCanAct is derived
    // from it below, which keeps the two fields in agreement.
    if (writable && can_act(instance, step, actor.user.id, holds_code)) {
      active_step = step.id;
    }
    steps.push_back({{"id", step.id},
                     {"order", step.order},
                     {"name", step.name},
                     {"description", optional_json(step.description)},
                     {"status", step.status},
                     {"participants", std::move(people)}});
  }
  nlohmann::json activities = nlohmann::json::array();
  for (const WorkflowActivity& activity : instance.activities) {
    activities.push_back({{"id", activity.id},
                          {"action", activity.action},
                          {"description", activity.description},
                          {"metadata", activity.metadata},
                          {"user", {{"name", activity.user_name}, {"email", activity.user_email}}},
                          {"dateCreated", activity.created_at}});
  }
  return {{"id", instance.id},
          {"recordKind", instance.record_kind},
          {"recordId", instance.record_id},
          {"status", instance.status},
          {"templateName", instance.template_name},
          {"steps", std::move(steps)},
          {"totalSteps", instance.steps.size()},
          {"currentStep", instance.current_step},
          {"userActiveStepId", optional_json(active_step)},
          {"userCanAct", active_step.has_value()},
          {"activities", std::move(activities)},
          {"dateCreated", instance.created_at}};
}

// Name and email are copied into the entry, so the history can be shown from the activity alone.
// Without metadata the entry holds an empty object, not null.
WorkflowActivity activity_by(const User& user, std::string action, std::string description,
                             nlohmann::json metadata = nlohmann::json::object()) {
  WorkflowActivity activity;
  activity.action = std::move(action);
  activity.description = std::move(description);
  activity.metadata = std::move(metadata);
  activity.user_id = user.id;
  activity.user_name = person_name(user);
  activity.user_email = user.email;
  return activity;
}

std::string step_label(const WorkflowStep& step) {
  return "step " + std::to_string(step.order) + ": " + step.name;
}

// What a decision changes, or why it is refused. Runs inside the transaction that read the
// instance, so it sees the state the change is applied to.
std::variant<WorkflowChange, WorkflowRefusal> plan_decision(const WorkflowInstance& instance,
                                                            const User& user, bool holds_code,
                                                            const WorkflowDecision& decision) {
  using namespace workflow_text;
  // The first failing check decides the refusal, going from the workflow to the step to the
  // person. Someone who is not an approver and names a finished step therefore gets the 409 for
  // the step, not the 403.
  if (instance.status != kActive) {
    return WorkflowRefusal{409, std::string(kNotActive)};
  }
  const WorkflowStep* step = nullptr;
  for (const WorkflowStep& candidate : instance.steps) {
    if (candidate.id == decision.step_id) {
      step = &candidate;
    }
  }
  // An id that matches no step is answered like a step that is not in progress. This also catches
  // a decision sent from an outdated page after another person has moved the workflow on.
  if (step == nullptr || step->status != kInProgress) {
    return WorkflowRefusal{409, std::string(kStepNotActive)};
  }
  if (!is_participant(*step, user.id, holds_code)) {
    return WorkflowRefusal{403, std::string(kNotApprover)};
  }
  if (response_of(*step, user.id) != nullptr) {
    return WorkflowRefusal{409, std::string(kAlreadyResponded)};
  }
  // The target must lie from 1 to the step before this one: at step 3, 1 and 2 are accepted while
  // 0 and 3 are refused. Step 1 has no valid target, so it can only be rejected outright. On an
  // approval the field is ignored.
  if (!decision.approve && decision.revert_to_step &&
      (*decision.revert_to_step < 1 || *decision.revert_to_step >= step->order)) {
    return WorkflowRefusal{400, std::string(kRevertNotEarlier)};
  }

  WorkflowChange change;
  WorkflowResponse response;
  response.user_id = user.id;
  response.user_name = person_name(user);
  response.decision = decision.approve ? "approved" : "rejected";
  response.comments = decision.comments;
  // The response carries the step's round as well as its id, since a step that was reverted to can
  // be answered again in a later round.
  change.response = WorkflowResponseChange{step->id, step->round, response};
  // Shared by the "responded" activity of every outcome below. The comments key is left out when
  // there are none, unlike in view_json, where it is null.
  nlohmann::json metadata = {{"stepOrder", step->order}, {"decision", response.decision}};
  if (decision.comments) {
    metadata["comments"] = *decision.comments;
  }

  if (decision.approve) {
    change.activities.push_back(
        activity_by(user, "responded", "Approved " + step_label(*step), metadata));
    // Everyone named must approve; an open step needs one approval.
    bool complete = true;
    // The user's own approval is not in the instance yet, so they are skipped here; including them
    // would keep the step from ever completing. With reviewers A and B, A's approval finds no
    // answer from B and the step stays open, then B's finds A's "approved" and completes it. With
    // no reviewers the loop does not run and complete stays true.
    for (const WorkflowReviewer& reviewer : step->reviewers) {
      if (reviewer.user_id != user.id) {
        const WorkflowResponse* earlier = response_of(*step, reviewer.user_id);
        complete = complete && earlier != nullptr && earlier->decision == "approved";
      }
    }
    // Others still have to answer, so the change holds just the response and its activity and
    // lists no step, status or current step.
    if (!complete) {
      return change;
    }
    change.steps.push_back({step->id, std::string(kCompleted), false});
    // Picks the lowest order above the current one, whatever the sequence of the vector: at step 1
    // with steps stored as 1, 3, 2 it settles on 2.
    const WorkflowStep* next = nullptr;
    for (const WorkflowStep& candidate : instance.steps) {
      if (candidate.order > step->order && (next == nullptr || candidate.order < next->order)) {
        next = &candidate;
      }
    }
    if (next != nullptr) {
      change.steps.push_back({next->id, std::string(kInProgress), false});
      change.current_step = next->order;
    } else {
      // No step is left, so the workflow ends here. current_step stays on the last step rather
      // than going past it, which lets workflow_status_text still find a name.
      change.status = std::string(kCompleted);
      change.current_step = step->order;
      change.activities.push_back(activity_by(user, "completed", "Workflow completed"));
    }
    return change;
  }

  if (decision.revert_to_step) {
    const int target = *decision.revert_to_step;
    // Must be added before activity_by is called, because the activity takes its own copy of the
    // metadata.
    metadata["revertToStep"] = target;
    change.activities.push_back(activity_by(
        user, "responded",
        "Rejected " + step_label(*step) + " and reverted to step " + std::to_string(target),
        metadata));
    // Rejecting step 3 of 4 back to 2 puts step 2 in progress and steps 3 and 4 back to pending,
    // while step 1 is untouched. The true flag is set only in this branch and starts a new round,
    // so the reviewers of these steps are asked again.
    for (const WorkflowStep& later : instance.steps) {
      if (later.order >= target) {
        change.steps.push_back(
            {later.id, std::string(later.order == target ? kInProgress : kPending), true});
      }
    }
    change.current_step = target;
    return change;
  }

  change.activities.push_back(
      activity_by(user, "responded", "Rejected " + step_label(*step), metadata));
  // Includes the rejected step itself. Rejecting step 2 of 3 leaves step 1 completed and marks 2
  // and 3 as skipped, so no step remains in progress.
  for (const WorkflowStep& other : instance.steps) {
    if (other.status != kCompleted) {
      change.steps.push_back({other.id, std::string(kSkipped), false});
    }
  }
  change.status = std::string(kCancelled);
  change.activities.push_back(activity_by(user, "cancelled", "Workflow cancelled"));
  return change;
}

}  // namespace

// With three steps and current_step 2 this gives "Step 2 of 3: " and that step's name. If no step
// has that order, the name part is empty.
std::string workflow_status_text(const WorkflowInstance& instance) {
  std::string name;
  for (const WorkflowStep& step : instance.steps) {
    if (step.order == instance.current_step) {
      name = step.name;
    }
  }
  return "Step " + std::to_string(instance.current_step) + " of " +
         std::to_string(instance.steps.size()) + ": " + name;
}

// Checks the kind and the template before anything is written, then builds the whole instance in
// memory and stores it with a single create call.
Result<WorkflowOutcome<WorkflowInstance>> WorkflowEngine::start(const Project& project,
                                                                std::string_view record_kind,
                                                                const std::string& record_id,
                                                                const std::string& template_id,
                                                                const User& started_by) {
  using Outcome = WorkflowOutcome<WorkflowInstance>;
  const WorkflowRecordKind* kind = find_workflow_record_kind(record_kind);
  if (kind == nullptr || record_id.empty()) {
    return Outcome(WorkflowRefusal{400, "Unknown record for a workflow"});
  }
  WorkflowStore store(storage_);
  auto found = store.find_template(template_id);
  if (!found) {
    return found.error();
  }
  // A template of this project, or one of its organisation's own.
  if (!*found || (*found)->organisation_id != project.organisation_id ||
      ((*found)->project_id && *(*found)->project_id != project.id)) {
    // A template that belongs to another project or organisation gets the same answer as one that
    // does not exist.
    return Outcome(WorkflowRefusal{404, std::string(workflow_text::kTemplateNotFound)});
  }
  // Refers into found, which has to stay alive and unmoved until the steps have been copied.
  const WorkflowTemplate& source = **found;
  if (source.template_type != kind->template_type) {
    return Outcome(WorkflowRefusal{400, std::string(workflow_text::kWrongTemplateType)});
  }
  // An instance without steps would be active with nothing in progress, and no decision could ever
  // finish it.
  if (source.steps.empty()) {
    return Outcome(WorkflowRefusal{400, "This workflow template has no steps"});
  }
  WorkflowInstance instance;
  instance.id = random_id();
  instance.organisation_id = project.organisation_id;
  instance.project_id = project.id;
  instance.record_kind = std::string(record_kind);
  instance.record_id = record_id;
  instance.template_id = source.id;
  instance.template_name = source.name;
  instance.status = std::string(kActive);
  instance.current_step = 1;
  instance.started_by = started_by.id;
  // Steps are numbered 1, 2, 3 by their position in the template, so the orders have no gaps and
  // exactly one step, the first, begins in progress. Name, description and reviewers are copied
  // into the instance, and the views and decisions here read those copies, not the template.
  for (const WorkflowTemplateStep& template_step : source.steps) {
    WorkflowStep step;
    step.id = random_id();
    step.order = static_cast<int>(instance.steps.size()) + 1;
    step.name = template_step.name;
    step.description = template_step.description;
    step.reviewers = template_step.reviewers;
    step.status = std::string(step.order == 1 ? kInProgress : kPending);
    instance.steps.push_back(std::move(step));
  }
  instance.activities.push_back(activity_by(started_by, "created", "Workflow created"));
  instance.activities.push_back(activity_by(started_by, "started", "Workflow started"));
  auto written = store.create_instance(instance);
  if (!written) {
    return written.error();
  }
  // The write itself reports that the record already has an active workflow, so there is no
  // separate check before it.
  if (*written == WorkflowWrite::already_active) {
    return Outcome(WorkflowRefusal{409, std::string(workflow_text::kAlreadyRunning)});
  }
  // The caller gets the instance as stored, not the local one, in which fields such as created_at
  // were never filled in.
  auto stored = store.find_instance(instance.id);
  if (!stored) {
    return stored.error();
  }
  if (!*stored) {
    return make_error("workflow instance vanished after it was written");
  }
  return Outcome(std::move(**stored));
}

Result<std::optional<nlohmann::json>> WorkflowEngine::view(const Project& project,
                                                           const std::string& instance_id,
                                                           const WorkflowActor& actor) {
  auto found = WorkflowStore(storage_).find_instance(instance_id);
  if (!found) {
    return found.error();
  }
  // An instance of another project is treated as absent, so callers need not compare projects
  // themselves.
  if (!*found || (*found)->project_id != project.id) {
    return std::optional<nlohmann::json>();
  }
  auto roster = Roster::of(storage_, project);
  if (!roster) {
    return roster.error();
  }
  return std::optional(view_json(project, **found, actor, *roster));
}

Result<std::optional<nlohmann::json>> WorkflowEngine::view_record(const Project& project,
                                                                  std::string_view record_kind,
                                                                  const std::string& record_id,
                                                                  const WorkflowActor& actor) {
  auto found =
      WorkflowStore(storage_).find_record_instance(project.id, std::string(record_kind), record_id);
  if (!found) {
    return found.error();
  }
  if (!*found) {
    return std::optional<nlohmann::json>();
  }
  auto roster = Roster::of(storage_, project);
  if (!roster) {
    return roster.error();
  }
  return std::optional(view_json(project, **found, actor, *roster));
}

// Reading, planning and changing happen inside one update_instance call, so the plan is made from
// the state it will change. The callback can only return a change or nothing, so the reason for
// nothing is passed out through the two captured variables.
Result<WorkflowOutcome<nlohmann::json>> WorkflowEngine::decide(const Project& project,
                                                               const std::string& instance_id,
                                                               const WorkflowActor& actor,
                                                               const WorkflowDecision& decision) {
  using Outcome = WorkflowOutcome<nlohmann::json>;
  std::optional<WorkflowRefusal> refusal;
  bool other_project = false;
  auto updated = WorkflowStore(storage_).update_instance(
      instance_id, [&](const WorkflowInstance& instance) -> std::optional<WorkflowChange> {
        // The id alone selects the instance, so the project is checked here, before planning, and
        // nothing is changed when it differs.
        if (instance.project_id != project.id) {
          other_project = true;
          return std::nullopt;
        }
        const WorkflowRecordKind* kind = find_workflow_record_kind(instance.record_kind);
        auto planned =
            plan_decision(instance, actor.user, holds_kind_code(actor.permissions, kind), decision);
        if (auto* refused = std::get_if<WorkflowRefusal>(&planned)) {
          refusal = std::move(*refused);
          return std::nullopt;
        }
        return std::get<WorkflowChange>(std::move(planned));
      });
  if (!updated) {
    return updated.error();
  }
  // Tested before the refusal: a missing workflow and one of another project both end as 404.
  if (!*updated || other_project) {
    return Outcome(WorkflowRefusal{404, std::string(workflow_text::kWorkflowNotFound)});
  }
  if (refusal) {
    return Outcome(std::move(*refusal));
  }
  // The view is built from the updated instance. An actor who approved step 1 and is also a
  // reviewer of step 2 sees step 2 as their active step straight away.
  auto roster = Roster::of(storage_, project);
  if (!roster) {
    return roster.error();
  }
  return Outcome(view_json(project, **updated, actor, *roster));
}

Result<WorkflowOutcome<nlohmann::json>> WorkflowEngine::decide_record(
    const Project& project, std::string_view record_kind, const std::string& record_id,
    const WorkflowActor& actor, const WorkflowDecision& decision) {
  auto found =
      WorkflowStore(storage_).find_record_instance(project.id, std::string(record_kind), record_id);
  if (!found) {
    return found.error();
  }
  if (!*found) {
    return WorkflowOutcome<nlohmann::json>(
        WorkflowRefusal{404, std::string(workflow_text::kWorkflowNotFound)});
  }
  // The decision's step id is still checked there. Step ids are generated anew at each start, so
  // one taken from an earlier workflow of the record matches nothing in the newest and is refused.
  return decide(project, (*found)->id, actor, decision);
}

Result<nlohmann::json> WorkflowEngine::approvals(const Project& project,
                                                 const WorkflowActor& actor) {
  auto instances = WorkflowStore(storage_).list_active_instances(project.id);
  if (!instances) {
    return instances.error();
  }
  // All the keys are present from the start, so an empty result has the same shape as a full one.
  nlohmann::json data = {{"claims", nlohmann::json::array()},
                         {"contracts", nlohmann::json::array()},
                         {"variations", nlohmann::json::array()},
                         {"tabCounts", {{"claims", 0}, {"contracts", 0}, {"variations", 0}}},
                         {"organisations", nlohmann::json::array()}};
  // Nothing waits on anyone in a read-only (archived) project.
  if (instances->empty() || project.archived_at) {
    return data;
  }
  auto roster = Roster::of(storage_, project);
  if (!roster) {
    return roster.error();
  }
  std::set<std::string> organisation_ids;
  for (const WorkflowInstance& instance : *instances) {
    const WorkflowRecordKind* kind = find_workflow_record_kind(instance.record_kind);
    const WorkflowStep* current = step_in_progress(instance);
    // Kinds without a tab, such as submittals, never appear here, and they are not part of
    // ready_count either.
    if (kind == nullptr || kind->approvals_tab.empty() || current == nullptr) {
      continue;
    }
    const bool holds_code = holds_kind_code(actor.permissions, kind);
    const bool ready = can_act(instance, *current, actor.user.id, holds_code);
    // Covers people whose turn comes later. A reviewer of steps 1 and 3 who has answered step 1 is
    // not ready while it waits for others, but is upcoming because of step 3.
    const bool upcoming =
        !ready &&
        std::any_of(instance.steps.begin(), instance.steps.end(), [&](const WorkflowStep& step) {
          return step.order > current->order && step.status == kPending &&
                 is_participant(step, actor.user.id, holds_code);
        });
    if (!ready && !upcoming) {
      continue;
    }
    nlohmann::json entry = nlohmann::json::object();
    if (kind->describe != nullptr) {
      auto described =
          kind->describe(storage_, project, instance.record_id, actor.user, actor.permissions);
      if (!described) {
        return described.error();
      }
      if (!*described) {
        continue;  // the record is gone, or hidden from this person
      }
      if ((*described)->is_object()) {
        entry = std::move(**described);
      }
    }
    nlohmann::json names = nlohmann::json::array();
    for (const Participant& participant : participants(*current, kind, *roster)) {
      names.push_back(participant.user_name);
    }
    // Written after the description, so these values win over any keys of the same name that
    // describe supplied.
    entry["id"] = instance.record_id;
    entry["instanceId"] = instance.id;
    entry["recordKind"] = instance.record_kind;
    entry["workflowStatus"] = workflow_status_text(instance);
    entry["workflowParticipants"] = std::move(names);
    entry["submittedAt"] = instance.created_at;
    entry["isReadyForAction"] = ready;
    entry["isUpcoming"] = upcoming;
    // The is_object test has to come first, as looking up a key in a JSON string or number throws.
    // The set keeps each company once, however many entries name it.
    if (const auto company = entry.find("contractedCompany");
        company != entry.end() && company->is_object() && (*company)["id"].is_string()) {
      organisation_ids.insert((*company)["id"].get<std::string>());
    }
    // The tab has to be one of the keys set up in data and tabCounts. A new tab in the kinds table
    // must be added there too, or reading its count would throw on a null.
    const std::string tab(kind->approvals_tab);
    data[tab].push_back(std::move(entry));
    // Upcoming entries are listed but not counted: one ready and two upcoming claims give three
    // entries and a count of 1.
    if (ready) {
      data["tabCounts"][tab] = data["tabCounts"][tab].get<std::int64_t>() + 1;
    }
  }
  for (const std::string& id : organisation_ids) {
    auto organisation = storage_.find_organisation(id);
    if (!organisation) {
      return organisation.error();
    }
    // An organisation that cannot be found is left out of the list, while the entries naming it
    // stay.
    if (*organisation) {
      const Organisation& found = **organisation;
      data["organisations"].push_back({{"id", found.id},
                                       {"name", found.name},
                                       {"logo", optional_json(found.logo)},
                                       {"description", found.description},
                                       {"businessNumber", found.business_number},
                                       {"discipline", found.discipline},
                                       {"address",
                                        {{"city", found.address.city},
                                         {"state", found.address.state},
                                         {"country", found.address.country}}}});
    }
  }
  return data;
}

// Builds the full approvals data and adds up the tab counts, so claims 2 and variations 1 give 3.
// Records that describe hides from the actor are thereby left out of the number, which stays in
// line with the list at the cost of the same storage reads.
Result<std::int64_t> WorkflowEngine::ready_count(const Project& project,
                                                 const WorkflowActor& actor) {
  auto data = approvals(project, actor);
  if (!data) {
    return data.error();
  }
  std::int64_t total = 0;
  for (const auto& [tab, count] : (*data)["tabCounts"].items()) {
    total += count.get<std::int64_t>();
  }
  return total;
}

Result<std::int64_t> WorkflowEngine::delete_record_workflows(const Project& project,
                                                             std::string_view record_kind,
                                                             const std::string& record_id) {
  return WorkflowStore(storage_).delete_record_instances(project.id, std::string(record_kind),
                                                         record_id);
}

}  // namespace ostrel::service
