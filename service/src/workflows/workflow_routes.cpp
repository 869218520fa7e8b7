/*
 * Answers the HTTP calls on workflow templates, project people, workflow instances and approvals,
 * and builds the table that binds each call to its handler. A handler settles what the caller may
 * do, loads or writes through WorkflowStore or WorkflowEngine, and turns the result into JSON. The
 * gates hand back either what the handler needs or a finished Reply, which the handler must return
 * at once. Storage errors end up in the log and leave as a plain 500, while refusals carry their
 * own status and text. The handlers keep nothing between requests and share just the Storage and
 * Log references in WorkflowRoutesDeps.
 */
#include "workflows/workflow_routes.hpp"

#include <map>
#include <set>
#include <variant>

#include "account/user_json.hpp"
#include "core/log.hpp"
#include "core/random_ids.hpp"
#include "core/text.hpp"
#include "directory/project_gate.hpp"
#include "storage/storage.hpp"
#include "storage/workflow_store.hpp"
#include "workflows/workflow_engine.hpp"
#include "workflows/workflow_kinds.hpp"
#include "workflows/workflow_templates.hpp"

namespace ostrel::service {

namespace {

// Asked of the project for project templates and for the activation switch, and of the
// organisation for organisation templates; both gates take the same requirement.
const PermissionRequirement kManageTools{"tools", "can_manage_tools"};

constexpr std::string_view kTemplateNotFound = "Workflow template not found";
constexpr std::string_view kOrganisationNotFound = "Organisation not found";
constexpr std::string_view kProjectNotFound = "Project not found";
// Counted in characters after trimming, not in bytes. The refusal text in read_decision spells the
// number out, so the two have to change together.
constexpr std::size_t kMaxCommentLength = 5000;
constexpr std::size_t kMaxClientIdLength = 64;

// The error's own message goes to the log only; the client gets a fixed text, so storage details
// stay on the server. `what` names the operation in the log line.
Reply internal_error(const WorkflowRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("workflows: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// Passes on the status and message the engine chose, so the rules on who may decide what, and
// their wording, stay in the engine.
Reply refused(const WorkflowRefusal& refusal) { return failure(refusal.status, refusal.message); }

// A missing key, a value of another type and an empty string all count as not given, and so does a
// body that is not an object. The text is not trimmed, so a string of blanks still counts as
// given.
std::optional<std::string> body_text(const nlohmann::json& body, const char* key) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// Checks an id the client picked for a new template: 1 to 64 bytes, each an id character. The
// caller refuses a bad id instead of replacing it, so a client never ends up with a different id
// than it sent.
bool is_client_id(const std::string& id) {
  if (id.empty() || id.size() > kMaxClientIdLength) {
    return false;
  }
  for (const char c : id) {
    if (!is_id_character(c)) {
      return false;
    }
  }
  return true;
}

// A member of the organisation, holding `permission` when one is asked for. With
// `outsider_text`, someone outside the organisation is told the thing does not exist.
std::variant<nlohmann::json, Reply> organisation_gate(
    const WorkflowRoutesDeps& deps, const std::string& organisation_id, const User& caller,
    const std::optional<PermissionRequirement>& permission, std::string_view outsider_text = {}) {
  auto organisation = deps.storage.find_organisation(organisation_id);
  if (!organisation) {
    return internal_error(deps, "organisation access", organisation.error());
  }
  // A missing organisation and a caller who is not a member get the same 404 when outsider_text is
  // set, so the reply does not tell the two apart. Without that text they differ: 404 here, 403
  // below.
  if (!*organisation) {
    return failure(404, outsider_text.empty() ? kOrganisationNotFound : outsider_text);
  }
  auto membership = deps.storage.find_organisation_member(organisation_id, caller.id);
  if (!membership) {
    return internal_error(deps, "organisation access", membership.error());
  }
  if (!*membership) {
    return outsider_text.empty() ? failure(403, text::kNotOrganisationMember)
                                 : failure(404, outsider_text);
  }
  // Reached by members only, which is why a plain 403 is enough here even with outsider_text: a
  // member may know that the thing exists.
  if (permission &&
      !holds_permission((*membership)->permissions, permission->module, permission->code)) {
    return failure(403, text::kNoPermission);
  }
  // Moved out of the membership row, which is not used again. Both success and refusal travel in
  // the variant, so callers test for Reply before anything else.
  return std::move((*membership)->permissions);
}

// The ids of the people on the project: the only people a project template may name.
Result<std::set<std::string>> project_member_ids(Storage& storage, const std::string& project_id) {
  auto people = storage.list_project_people(project_id);
  if (!people) {
    return people.error();
  }
  std::set<std::string> ids;
  for (const DirectoryPerson& person : *people) {
    ids.insert(person.user.id);
  }
  return ids;
}

// May the caller change the template (its organisation's or its project's `can_manage_tools`,
// the project not archived)? Outsiders are told it does not exist.
std::optional<Reply> check_template_write(const WorkflowRoutesDeps& deps,
                                          const WorkflowTemplate& found, const User& caller) {
  // A template with a project is governed by that project alone; rights in the organisation are
  // not looked at here. An empty optional means the change may go ahead.
  if (found.project_id) {
    auto gate = project_gate(deps.storage, deps.log, *found.project_id, caller,
                             {kManageTools, true, kTemplateNotFound});
    if (auto* refusal = std::get_if<Reply>(&gate)) {
      return std::move(*refusal);
    }
    return std::nullopt;
  }
  auto gate =
      organisation_gate(deps, found.organisation_id, caller, kManageTools, kTemplateNotFound);
  if (auto* refusal = std::get_if<Reply>(&gate)) {
    return std::move(*refusal);
  }
  return std::nullopt;
}

// Reads the template back after a write rather than echoing the form, since the form lacks what
// the store fills in, such as the creation time and the reviewers' names. If the template was
// deleted in between, the caller gets a 404 although the write itself went through.
Reply template_reply(const WorkflowRoutesDeps& deps, const std::string& id,
                     std::string_view message) {
  auto stored = WorkflowStore(deps.storage).find_template(id);
  if (!stored) {
    return internal_error(deps, "reading a template", stored.error());
  }
  if (!*stored) {
    return failure(404, kTemplateNotFound);
  }
  return success({{"template", workflow_template_json(**stored)}, {"message", message}});
}

// Reading needs no permission code, only a tie to the template: access to its project, or for an
// organisation template a place in the organisation or on one of its projects. Callers without
// that tie get the same 404 as for an unknown id.
Reply get_template(const WorkflowRoutesDeps& deps, const RequestContext& context,
                   const std::string& template_id) {
  auto found = WorkflowStore(deps.storage).find_template(template_id);
  if (!found) {
    return internal_error(deps, "reading a template", found.error());
  }
  if (!*found) {
    return failure(404, kTemplateNotFound);
  }
  const User& caller = *context.user;
  if ((*found)->project_id) {
    auto gate = project_gate(deps.storage, deps.log, *(*found)->project_id, caller,
                             {std::nullopt, false, kTemplateNotFound});
    if (auto* refusal = std::get_if<Reply>(&gate)) {
      return std::move(*refusal);
    }
  } else {
    // The organisation's people and the people on its projects use its templates.
    auto allowed =
        deps.storage.belongs_to_organisation_or_its_projects((*found)->organisation_id, caller.id);
    if (!allowed) {
      return internal_error(deps, "template access", allowed.error());
    }
    if (!*allowed) {
      return failure(404, kTemplateNotFound);
    }
  }
  return success({{"template", workflow_template_json(**found)}});
}

// A non-empty templateId turns the call into a lookup of one template, and the other query values
// are then ignored. Otherwise organisationId is required, and projectId decides which gate
// applies.
Reply list_templates(const WorkflowRoutesDeps& deps, RequestContext& context) {
  if (auto template_id = context.query_value("templateId"); template_id && !template_id->empty()) {
    return get_template(deps, context, *template_id);
  }
  const std::optional<std::string> organisation_id = context.query_value("organisationId");
  if (!organisation_id || organisation_id->empty()) {
    return failure(400, "organisationId is required");
  }
  // Empty query values count as not given.
  const std::string type_text = context.query_value("templateType").value_or(std::string());
  const std::string project_text = context.query_value("projectId").value_or(std::string());
  // An unknown type is refused rather than searched for, so a misspelt filter shows up as a 400
  // and not as an empty list.
  if (!type_text.empty() && !is_workflow_template_type(type_text)) {
    return failure(400, "Unknown workflow template type");
  }
  const std::optional<std::string> template_type =
      type_text.empty() ? std::nullopt : std::optional(type_text);
  const std::optional<std::string> project_id =
      project_text.empty() ? std::nullopt : std::optional(project_text);
  // With a project, access to the project is enough, so people who work on it without belonging to
  // the organisation can list its templates. Without one, the caller has to be a member of the
  // organisation.
  if (project_id) {
    auto gate = project_gate(deps.storage, deps.log, *project_id, *context.user, {});
    if (auto* refusal = std::get_if<Reply>(&gate)) {
      return std::move(*refusal);
    }
    // The project gate says nothing about the organisationId in the query. Without this
    // comparison, a caller on a project of organisation A could pass organisation B's id and have
    // B's templates listed.
    if (std::get<ProjectGate>(gate).project.organisation_id != *organisation_id) {
      return failure(404, kProjectNotFound);
    }
  } else {
    auto gate = organisation_gate(deps, *organisation_id, *context.user, std::nullopt);
    if (auto* refusal = std::get_if<Reply>(&gate)) {
      return std::move(*refusal);
    }
  }
  auto templates =
      WorkflowStore(deps.storage).list_templates(*organisation_id, project_id, template_type);
  if (!templates) {
    return internal_error(deps, "listing templates", templates.error());
  }
  nlohmann::json list = nlohmann::json::array();
  for (const WorkflowTemplate& found : *templates) {
    list.push_back(workflow_template_json(found));
  }
  return success({{"templates", std::move(list)}});
}

// A projectId makes a project template, and organisationId is then optional; an organisationId
// alone makes an organisation template. Access is settled before the form is read, so callers who
// are refused see no validation messages.
Reply create_template(const WorkflowRoutesDeps& deps, RequestContext& context) {
  const nlohmann::json& body = context.body;
  const std::optional<std::string> organisation_id = body_text(body, "organisationId");
  const std::optional<std::string> project_id = body_text(body, "projectId");
  if (!organisation_id && !project_id) {
    return failure(400, "organisationId is required");
  }
  // Stays empty for an organisation template. read_template_form takes the resulting null pointer
  // as the sign to ignore reviewers, so an empty set would mean something else: a project on which
  // nobody can be named.
  std::optional<std::set<std::string>> members;
  std::string owner;
  if (project_id) {
    auto gate =
        project_gate(deps.storage, deps.log, *project_id, *context.user, {kManageTools, true, {}});
    if (auto* refusal = std::get_if<Reply>(&gate)) {
      return std::move(*refusal);
    }
    // The owner comes from the stored project, not from the body. An organisationId that disagrees
    // with it is refused as an unknown project instead of being overridden.
    owner = std::get<ProjectGate>(gate).project.organisation_id;
    if (organisation_id && *organisation_id != owner) {
      return failure(404, kProjectNotFound);
    }
    auto ids = project_member_ids(deps.storage, *project_id);
    if (!ids) {
      return internal_error(deps, "project members", ids.error());
    }
    members = std::move(*ids);
  } else {
    auto gate = organisation_gate(deps, *organisation_id, *context.user, kManageTools);
    if (auto* refusal = std::get_if<Reply>(&gate)) {
      return std::move(*refusal);
    }
    owner = *organisation_id;
  }
  auto form = read_template_form(body, members ? &*members : nullptr);
  if (auto* problem = std::get_if<TemplateFormProblem>(&form)) {
    return failure(400, problem->message);
  }
  WorkflowTemplate made = std::get<WorkflowTemplate>(std::move(form));
  // The id is optional: a client may choose it up front, otherwise random_id makes one. Either
  // way, create_template in the store reports an id that is already in use.
  const std::optional<std::string> given_id = body_text(body, "id");
  if (given_id && !is_client_id(*given_id)) {
    return failure(400, "Invalid template id");
  }
  made.id = given_id ? *given_id : random_id();
  // The form reader leaves id, owner, project and creator unset. They come from the checks above
  // and the signed-in user, so owner or creator values in the body have no effect.
  made.organisation_id = owner;
  made.project_id = project_id;
  made.created_by = context.user->id;
  auto written = WorkflowStore(deps.storage).create_template(made);
  if (!written) {
    return internal_error(deps, "creating a template", written.error());
  }
  // A taken id is the client's conflict to solve, not a storage failure, hence 409 and no log
  // entry.
  if (*written == WorkflowWrite::id_taken) {
    return failure(409, "A workflow template with this id already exists");
  }
  return template_reply(deps, made.id, "Workflow template created successfully");
}

// The template the path names, when the caller may change it; otherwise the reply that says why
// not.
std::variant<WorkflowTemplate, Reply> writable_template(const WorkflowRoutesDeps& deps,
                                                        WorkflowStore& store,
                                                        const RequestContext& context) {
  // Both routes that lead here, PUT and DELETE, name templateId in their path; `at` would throw
  // for a route that does not.
  auto found = store.find_template(context.params.at("templateId"));
  if (!found) {
    return internal_error(deps, "reading a template", found.error());
  }
  if (!*found) {
    return failure(404, kTemplateNotFound);
  }
  // The check has to see the template before it is moved into the result below.
  if (auto refusal = check_template_write(deps, **found, *context.user)) {
    return std::move(*refusal);
  }
  return std::move(**found);
}

// Replaces the template's contents with the form. Which project it belongs to is read from the
// stored row, so a projectId in the body can neither move the template nor change whose members
// count as approvers.
Reply update_template(const WorkflowRoutesDeps& deps, RequestContext& context) {
  WorkflowStore store(deps.storage);
  auto writable = writable_template(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&writable)) {
    return std::move(*refusal);
  }
  const WorkflowTemplate& stored = std::get<WorkflowTemplate>(writable);
  std::optional<std::set<std::string>> members;
  if (stored.project_id) {
    // Membership is read afresh on each update. A template naming someone who has since left the
    // project cannot be saved again until that person is taken out.
    auto ids = project_member_ids(deps.storage, *stored.project_id);
    if (!ids) {
      return internal_error(deps, "project members", ids.error());
    }
    members = std::move(*ids);
  }
  auto form = read_template_form(context.body, members ? &*members : nullptr);
  if (auto* problem = std::get_if<TemplateFormProblem>(&form)) {
    return failure(400, problem->message);
  }
  WorkflowTemplate changed = std::get<WorkflowTemplate>(std::move(form));
  // Only the id is carried over; owner, project and creator stay unset in `changed`. The store's
  // update must therefore not rely on them.
  changed.id = stored.id;
  auto written = store.update_template(changed);
  if (!written) {
    return internal_error(deps, "updating a template", written.error());
  }
  // False means no such template was left to update, for instance because another request deleted
  // it after writable_template had read it.
  if (!*written) {
    return failure(404, kTemplateNotFound);
  }
  return template_reply(deps, changed.id, "Workflow template updated successfully");
}

// Goes through the same writable_template check as an update, so the right to change a template is
// also the right to delete it.
Reply delete_template(const WorkflowRoutesDeps& deps, RequestContext& context) {
  WorkflowStore store(deps.storage);
  auto writable = writable_template(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&writable)) {
    return std::move(*refusal);
  }
  const WorkflowTemplate& stored = std::get<WorkflowTemplate>(writable);
  auto deleted = store.delete_template(stored.id);
  if (!deleted) {
    return internal_error(deps, "deleting a template", deleted.error());
  }
  // Two deletes can both pass the check above; the one that finds nothing left to remove answers
  // 404.
  if (!*deleted) {
    return failure(404, kTemplateNotFound);
  }
  return success({{"message", "Workflow template deleted successfully"}});
}

// Switches an organisation template on or off for one project. The right is asked of that project,
// not of the organisation that owns the template.
Reply activate_template(const WorkflowRoutesDeps& deps, RequestContext& context) {
  const nlohmann::json& body = context.body;
  const std::optional<std::string> template_id = body_text(body, "workflowTemplateId");
  const std::optional<std::string> project_id = body_text(body, "projectId");
  if (!template_id) {
    return failure(400, "workflowTemplateId is required");
  }
  if (!project_id) {
    return failure(400, "projectId is required");
  }
  // Only a JSON boolean will do: the number 1 or the string "true" is refused, so a switch is not
  // flipped by a loosely typed value.
  const auto active = body.is_object() ? body.find("isActive") : body.end();
  if (!body.is_object() || active == body.end() || !active->is_boolean()) {
    return failure(400, "isActive must be true or false");
  }
  auto gate =
      project_gate(deps.storage, deps.log, *project_id, *context.user, {kManageTools, true, {}});
  if (auto* refusal = std::get_if<Reply>(&gate)) {
    return std::move(*refusal);
  }
  const Project& project = std::get<ProjectGate>(gate).project;
  WorkflowStore store(deps.storage);
  auto found = store.find_template(*template_id);
  if (!found) {
    return internal_error(deps, "reading a template", found.error());
  }
  // A template of another organisation or of another project answers like one that does not exist.
  // The caller passed the gate for this project only and learns nothing about others.
  if (!*found || (*found)->organisation_id != project.organisation_id ||
      ((*found)->project_id && *(*found)->project_id != project.id)) {
    return failure(404, kTemplateNotFound);
  }
  // Project templates have no switch: active_workflow_templates counts them as active whatever
  // is_active says, so storing a setting here would have no effect there.
  if ((*found)->project_id) {
    return failure(400, "A project's own workflow templates are always in use");
  }
  const bool on = active->get<bool>();
  if (auto done = store.set_template_active((*found)->id, project.id, on); !done) {
    return internal_error(deps, "switching a template", done.error());
  }
  return success({{"message", on ? "Workflow template activated for this project"
                                 : "Workflow template deactivated for this project"}});
}

// Joins first and last name when both are set, takes whichever one exists otherwise, and falls
// back to the email. With "Ann" and no last name the result is "Ann", without a stray space.
std::string person_name(const User& user) {
  if (!user.first_name.empty() && !user.last_name.empty()) {
    return user.first_name + " " + user.last_name;
  }
  if (!user.first_name.empty() || !user.last_name.empty()) {
    return user.first_name.empty() ? user.last_name : user.first_name;
  }
  return user.email;
}

Reply project_users(const WorkflowRoutesDeps& deps, RequestContext& context) {
  auto people = deps.storage.list_project_people(context.project->id);
  if (!people) {
    return internal_error(deps, "project users", people.error());
  }
  // Remembers names for this one reply, so each organisation is looked up once however many of its
  // people are listed. An empty value records that the organisation was not found, which also
  // saves asking again.
  std::map<std::string, std::optional<std::string>> organisation_names;
  struct Row {
    std::string name;
    nlohmann::json json;
  };
  std::vector<Row> rows;
  for (const DirectoryPerson& person : *people) {
    // Starts as JSON null and stays so for a person without an organisation or with one that was
    // not found.
    nlohmann::json organisation_name;
    if (person.organisation_id) {
      auto known = organisation_names.find(*person.organisation_id);
      if (known == organisation_names.end()) {
        auto organisation = deps.storage.find_organisation(*person.organisation_id);
        if (!organisation) {
          return internal_error(deps, "project users", organisation.error());
        }
        known = organisation_names
                    .emplace(*person.organisation_id,
                             *organisation ? std::optional((*organisation)->name) : std::nullopt)
                    .first;
      }
      if (known->second) {
        organisation_name = *known->second;
      }
    }
    const User& user = person.user;
    const std::string name = person_name(user);
    rows.push_back({name,
                    {{"id", user.id},
                     {"name", name},
                     {"email", user.email},
                     {"organisationName", std::move(organisation_name)},
                     {"avatarUrl",
                      user.has_avatar ? nlohmann::json(avatar_url(user.id)) : nlohmann::json()}}});
  }
  // Compares bytes, so capitals sort before small letters: "Zoe" comes ahead of "adam". People
  // with equal names keep the order the storage gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.name < b.name; });
  nlohmann::json users = nlohmann::json::array();
  for (Row& row : rows) {
    users.push_back(std::move(row.json));
  }
  return success({{"users", std::move(users)}});
}

// A workflow of a record the caller may not see (a private contract) is as unknown to them as
// the record itself.
Result<bool> hidden_from_caller(const WorkflowRoutesDeps& deps, const RequestContext& context) {
  auto instance = WorkflowStore(deps.storage).find_instance(context.params.at("instanceId"));
  if (!instance) {
    return instance.error();
  }
  // An instance of another project counts as not found too. False here does not grant anything:
  // the caller goes on to the engine, which gives the answer.
  if (!*instance || (*instance)->project_id != context.project->id) {
    return false;  // the engine answers for instances it does not find
  }
  const WorkflowRecordKind* kind = find_workflow_record_kind((*instance)->record_kind);
  // Without a describe function nothing can report the record as hidden, so the workflow counts as
  // visible to those on the project.
  if (kind == nullptr || kind->describe == nullptr) {
    return false;
  }
  auto described = kind->describe(deps.storage, *context.project, (*instance)->record_id,
                                  *context.user, context.permissions);
  if (!described) {
    return described.error();
  }
  // An empty description means the record is gone or hidden from this user; the two are not told
  // apart.
  return !described->has_value();
}

// Asks hidden_from_caller before the engine, and uses one text for both a hidden and an unknown
// instance, so the reply does not reveal that a hidden one exists.
Reply get_instance(const WorkflowRoutesDeps& deps, RequestContext& context) {
  auto hidden = hidden_from_caller(deps, context);
  if (!hidden) {
    return internal_error(deps, "reading a workflow", hidden.error());
  }
  if (*hidden) {
    return failure(404, workflow_text::kWorkflowNotFound);
  }
  WorkflowEngine engine(deps.storage);
  auto view = engine.view(*context.project, context.params.at("instanceId"),
                          {*context.user, context.permissions});
  if (!view) {
    return internal_error(deps, "reading a workflow", view.error());
  }
  if (!*view) {
    return failure(404, workflow_text::kWorkflowNotFound);
  }
  return success({{"workflow", std::move(**view)}});
}

// {action: approved | rejected, stepId, comments, revertToStep (rejections; none cancels)}
std::variant<WorkflowDecision, Reply> read_decision(const nlohmann::json& body) {
  if (!body.is_object()) {
    return failure(400, "Invalid decision");
  }
  WorkflowDecision decision;
  // The `value` call is tested first because `[]` on a const object must not be used with a
  // missing key. A missing or non-text action becomes an empty string and fails the next check.
  const std::string action = body.value("action", nlohmann::json()).is_string()
                                 ? body["action"].get<std::string>()
                                 : std::string();
  if (action != "approved" && action != "rejected") {
    return failure(400, "Please choose to approve or reject");
  }
  decision.approve = action == "approved";
  const std::optional<std::string> step_id = body_text(body, "stepId");
  if (!step_id) {
    return failure(400, "stepId is required");
  }
  decision.step_id = *step_id;
  if (const auto comments = body_text(body, "comments")) {
    // Trimmed before counting, so surrounding blanks do not use up the limit. A comment of blanks
    // only is left unset.
    std::string kept = trimmed(*comments);
    if (character_count(kept) > kMaxCommentLength) {
      return failure(400, "Comments must be at most 5000 characters");
    }
    if (!kept.empty()) {
      decision.comments = std::move(kept);
    }
  }
  const nlohmann::json revert = body.value("revertToStep", nlohmann::json());
  // An approval ignores revertToStep altogether. For a rejection, a missing or null value leaves
  // revert_to_step unset.
  if (!decision.approve && !revert.is_null() && !(revert.is_string() && revert.empty())) {
    int step = 0;
    if (revert.is_number_integer()) {
      // The step may come as a JSON integer or as a string of digits: 2 and "2" both give 2, while
      // 2.5 and "-1" are refused. Whether that step lies before the current one is not checked
      // here, as only the engine knows the instance.
      step = revert.get<int>();
    } else if (revert.is_string() && revert.get_ref<const std::string&>().size() <= 4 &&
               revert.get_ref<const std::string&>().find_first_not_of("0123456789") ==
                   std::string::npos) {
      // Four digits at most means 9999 at most, which fits an int, so a long run of digits cannot
      // overflow the conversion.
      step = std::stoi(revert.get<std::string>());
    } else {
      return failure(400, workflow_text::kRevertNotEarlier);
    }
    decision.revert_to_step = step;
  }
  return decision;
}

// Checks the form of the decision first, then whether the record is visible, and only then calls
// the engine, so a hidden record's workflow is not changed by someone who cannot see it.
Reply decide(const WorkflowRoutesDeps& deps, RequestContext& context) {
  auto decision = read_decision(context.body);
  if (auto* refusal = std::get_if<Reply>(&decision)) {
    return std::move(*refusal);
  }
  auto hidden = hidden_from_caller(deps, context);
  if (!hidden) {
    return internal_error(deps, "deciding", hidden.error());
  }
  if (*hidden) {
    return failure(404, workflow_text::kWorkflowNotFound);
  }
  WorkflowEngine engine(deps.storage);
  auto decided =
      engine.decide(*context.project, context.params.at("instanceId"),
                    {*context.user, context.permissions}, std::get<WorkflowDecision>(decision));
  if (!decided) {
    return internal_error(deps, "deciding", decided.error());
  }
  // The engine has three outcomes: an error becomes a 500, a refusal keeps the status and message
  // the engine gave it, and success carries the workflow's JSON for the reply.
  if (auto* refusal = std::get_if<WorkflowRefusal>(&*decided)) {
    return refused(*refusal);
  }
  return success({{"workflow", std::get<nlohmann::json>(std::move(*decided))}});
}

// The engine gets the caller and their permissions along with the project, because what the page
// shows depends on the viewer.
Reply approvals(const WorkflowRoutesDeps& deps, RequestContext& context) {
  WorkflowEngine engine(deps.storage);
  auto data = engine.approvals(*context.project, {*context.user, context.permissions});
  if (!data) {
    return internal_error(deps, "approvals", data.error());
  }
  return success({{"approvalsData", std::move(*data)}});
}

}  // namespace

// Template routes ask only for a signed-in user, since the project or organisation is known only
// once the query, body or stored template is read; their handlers call the gates themselves. The
// other routes ask for project_member, and their handlers use context.project without testing it.
// Each lambda copies deps, but the copy still refers to the same Storage and Log, so both must
// outlive the returned routes.
std::vector<Route> workflow_routes(const WorkflowRoutesDeps& deps) {
  return {
      Route{"GET", "/api/workflows/templates", Access::signed_in, std::nullopt, false,
            BodyKind::none,
            [deps](RequestContext& context) { return list_templates(deps, context); }},
      Route{"POST", "/api/workflows/templates", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return create_template(deps, context); }},
      Route{"PUT", "/api/workflows/templates/{templateId}", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return update_template(deps, context); }},
      Route{"DELETE", "/api/workflows/templates/{templateId}", Access::signed_in, std::nullopt,
            false, BodyKind::none,
            [deps](RequestContext& context) { return delete_template(deps, context); }},
      Route{"POST", "/api/workflows/templates/activate", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return activate_template(deps, context); }},
      Route{"GET", "/api/projects/{projectId}/users", Access::project_member, std::nullopt, false,
            BodyKind::none,
            [deps](RequestContext& context) { return project_users(deps, context); }},
      Route{"GET", "/api/project/{organisationId}/{projectId}/workflows/instances/{instanceId}",
            Access::project_member, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return get_instance(deps, context); }},
      Route{"POST",
            "/api/project/{organisationId}/{projectId}/workflows/instances/{instanceId}/decision",
            Access::project_member, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return decide(deps, context); }},
      Route{"GET", "/api/project/{organisationId}/{projectId}/contracts/workflows",
            Access::project_member, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return approvals(deps, context); }},
  };
}

}  // namespace ostrel::service
