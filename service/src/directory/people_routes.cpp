// The people on a project: the people page's data and its candidates, looking a person up by
// address, adding people (new addresses become pending accounts with an invitation) and
// removing them.

#include <set>

#include "access/permissions.hpp"
#include "auth/account_forms.hpp"
#include "core/log.hpp"
#include "directory/attachable_organisations.hpp"
#include "directory/directory_forms.hpp"
#include "directory/directory_json.hpp"
#include "directory/directory_support.hpp"
#include "directory/project_gate.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// Module and code pairs that people_routes gives to the routes as requirements. kAddPeople is also
// tested inside people_page, to decide whether organisations are offered, and passed to
// project_gate by lookup.
const PermissionRequirement kViewDirectory{"directory", "can_view_directory"};
const PermissionRequirement kAddPeople{"directory", "can_add_people"};
const PermissionRequirement kRemovePeople{"directory", "can_remove_people"};

constexpr std::string_view kAlreadyInProject = "User is already in this project";

std::set<std::string> ids_of(const std::vector<ProjectOrganisation>& companies) {
  std::set<std::string> ids;
  for (const ProjectOrganisation& company : companies) {
    ids.insert(company.organisation.id);
  }
  return ids;
}

// Keeps only templates of project scope, so one meant for another scope is never offered for a
// project. Without a match the result is an empty JSON array, not null.
Result<nlohmann::json> project_templates_json(Storage& storage,
                                              const std::string& organisation_id) {
  auto templates = storage.list_permission_templates(organisation_id);
  if (!templates) {
    return templates.error();
  }
  nlohmann::json list = nlohmann::json::array();
  for (const PermissionTemplate& found : *templates) {
    if (found.scope == TemplateScope::project) {
      list.push_back({{"id", found.id}, {"name", found.name}});
    }
  }
  return list;
}

Reply people_page(const DirectoryRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  auto people = deps.storage.list_project_people(project.id);
  auto companies = deps.storage.list_project_organisations(project.id);
  auto templates = project_templates_json(deps.storage, project.organisation_id);
  // All three reads have been made by now. The first that failed, in the order people, companies,
  // templates, supplies the error.
  if (!people || !companies || !templates) {
    return directory_error(
        deps, "reading the people page",
        !people ? people.error() : (!companies ? companies.error() : templates.error()));
  }
  // Stays an empty array for a caller who may view but not add, so the reply keeps its shape and
  // the attachable organisations are not worked out for them.
  nlohmann::json attach_to = nlohmann::json::array();
  if (holds_permission(context.permissions, kAddPeople.module, kAddPeople.code)) {
    auto attachable = attachable_organisations(deps.storage, project.id, *context.user);
    if (!attachable) {
      return directory_error(deps, "choosing organisations", attachable.error());
    }
    for (const ProjectOrganisation& company : *attachable) {
      // No organisation asks to approve the people put into it here.
      attach_to.push_back({{"id", company.organisation.id},
                           {"name", company.organisation.name},
                           {"requiresApproval", false}});
    }
  }
  // Built from the project's whole list of organisations, not from the attachable ones, so people
  // of an organisation the caller may not attach to can still be matched to it.
  const auto organisations = organisations_by_id(*companies);
  nlohmann::json users = nlohmann::json::array();
  for (const DirectoryPerson& person : *people) {
    if (listed_in_directory(person)) {
      users.push_back(person_json(person, organisations));
    }
  }
  return success({{"directory",
                   {{"users", std::move(users)},
                    {"inductionWorkers", nlohmann::json::array()},
                    {"inductionStatuses", nlohmann::json::object()},
                    {"projectPermissionTemplates", std::move(*templates)},
                    {"organisations", std::move(attach_to)}}}});
}

// Offers people from the organisations the caller may attach to. add_existing works those
// organisations out again for the ids it is sent, so this list helps the page and is not the check
// itself.
Reply candidates_page(const DirectoryRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  auto attachable = attachable_organisations(deps.storage, project.id, *context.user);
  if (!attachable) {
    return directory_error(deps, "choosing organisations", attachable.error());
  }
  const std::set<std::string> ids = ids_of(*attachable);
  auto candidates = deps.storage.list_project_candidates(
      project.id, std::vector<std::string>(ids.begin(), ids.end()));
  auto templates = project_templates_json(deps.storage, project.organisation_id);
  if (!candidates || !templates) {
    return directory_error(deps, "listing candidates",
                           candidates ? templates.error() : candidates.error());
  }
  nlohmann::json users = nlohmann::json::array();
  for (const OrganisationUser& candidate : *candidates) {
    users.push_back(organisation_user_json(candidate));
  }
  return success(
      {{"users", std::move(users)}, {"projectPermissionTemplates", std::move(*templates)}});
}

// Tells someone who may add people to the project only what the form's hints need: whether the
// address has an account, whether it is on the project, the names to fill in, and which of the
// organisations the caller could attach it to it already belongs to.
Reply lookup(const DirectoryRoutesDeps& deps, RequestContext& context) {
  // The project comes in the query and the route asks only for a signed-in caller, so membership
  // and the add permission are checked here. This must come before the address is looked up, or
  // anyone signed in could find out which addresses have accounts.
  auto gate = project_gate(deps.storage, deps.log, context.query_value("projectId").value_or(""),
                           *context.user, {kAddPeople});
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  const Project& project = std::get<ProjectGate>(gate).project;
  const std::string email = normalise_email(context.query_value("email").value_or(""));
  if (!is_valid_email(email)) {
    return failure(400, text::kInvalidEmail);
  }
  auto user = deps.storage.find_user_by_email(email);
  if (!user) {
    return directory_error(deps, "looking a person up", user.error());
  }
  // The result has two layers: a failed read has already returned an error, and an empty optional
  // means no account. That is an ordinary answer, with the same keys as the one for a known
  // person.
  if (!*user) {
    return success({{"exists", false},
                    {"user", nullptr},
                    {"alreadyInProject", false},
                    {"organisationMemberships", nlohmann::json::array()}});
  }
  const User& found = **user;
  auto on_project = deps.storage.find_project_member(project.id, found.id);
  auto memberships = deps.storage.list_member_organisations(found.id);
  auto attachable = attachable_organisations(deps.storage, project.id, *context.user);
  if (!on_project || !memberships || !attachable) {
    return directory_error(deps, "looking a person up",
                           !on_project ? on_project.error()
                                       : (!memberships ? memberships.error() : attachable.error()));
  }
  const std::set<std::string> options = ids_of(*attachable);
  nlohmann::json shared = nlohmann::json::array();
  // Intersects the person's organisations with the caller's options. If the person belongs to A, B
  // and C and the caller may attach to B and D, just B is reported, and the memberships in A and C
  // are not revealed.
  for (const MemberOrganisation& membership : *memberships) {
    if (options.count(membership.organisation.id) > 0) {
      shared.push_back({{"organisationId", membership.organisation.id}});
    }
  }
  return success({{"exists", true},
                  {"user",
                   {{"id", found.id},
                    {"firstName", found.first_name},
                    {"lastName", found.last_name},
                    {"jobTitle", found.job_title}}},
                  {"alreadyInProject", on_project->has_value()},
                  {"organisationMemberships", std::move(shared)}});
}

// The attachable organisation of that id, or nothing.
Result<std::optional<ProjectOrganisation>> attachable_by_id(const DirectoryRoutesDeps& deps,
                                                            const RequestContext& context,
                                                            const std::string& organisation_id) {
  // Gives three answers to tell apart: an error when the list could not be read, an empty optional
  // when the id is not in it, and the organisation itself. context.project and context.user must
  // both be set, as they are dereferenced here.
  auto attachable = attachable_organisations(deps.storage, context.project->id, *context.user);
  if (!attachable) {
    return attachable.error();
  }
  for (ProjectOrganisation& company : *attachable) {
    if (company.organisation.id == organisation_id) {
      return std::optional<ProjectOrganisation>(std::move(company));
    }
  }
  return std::optional<ProjectOrganisation>();
}

// The form, the template and the organisation are all checked before add_person_to_project runs,
// so a refusal by any of them leaves nothing stored. The mail comes last because it depends on the
// stored outcome.
Reply create_and_add(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto form = parse_new_project_person(context.body);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&form)) {
    return failure(400, *problem);
  }
  NewProjectPerson& person = std::get<NewProjectPerson>(form);
  const Project& project = *context.project;
  // Taken from the route's project, the one access was checked for, whatever the parsed form held.
  person.project_id = project.id;
  if (auto refused =
          refuse_project_template(deps, project.organisation_id, person.project_template_id)) {
    return std::move(*refused);
  }
  auto company = attachable_by_id(deps, context, person.organisation_id);
  if (!company) {
    return directory_error(deps, "choosing organisations", company.error());
  }
  // The organisation id comes from the body, so it can name one the page never offered. An
  // organisation that is not attachable and one that does not exist get the same 403.
  if (!*company) {
    return failure(403, text::kCannotAttachToOrganisation);
  }
  auto added = deps.storage.add_person_to_project(person);
  if (!added) {
    return directory_error(deps, "adding a person", added.error());
  }
  if (added->outcome == AddPersonOutcome::already_in_project) {
    return success({{"info", true}, {"message", kAlreadyInProject}, {"userId", added->user.id}});
  }
  // The pending flag alone decides whether mail goes out; account_created only picks the wording
  // of the final message.
  if (added->pending) {
    if (auto invited = invite_to_project(deps, context, project, added->user.email,
                                         (*company)->organisation.name);
        !invited) {
      // The person is already on the project at this point and is not taken off again, so the
      // reply says what worked and what did not, while the cause goes to the log.
      deps.log.error("directory: mailing an invitation: " + invited.error().message);
      return failure(500,
                     "The person was added to the project, but the invitation could not "
                     "be sent");
    }
  }
  const std::string message = added->account_created
                                  ? "Invitation sent to " + added->user.email
                                  : std::string("User added to project successfully");
  return success({{"info", false}, {"message", message}, {"userId", added->user.id}});
}

// Works on membership ids from the body, not user ids. Each is resolved to an organisation user
// and the whole batch goes to storage in one call, so one bad id refuses the request before anyone
// is added.
Reply add_existing(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto ids = parse_id_list(context.body, "userOrgUserIds", text::kSelectAtLeastOneUser);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&ids)) {
    return failure(400, *problem);
  }
  const std::string template_id = string_field(context.body, "projectPermissionTemplateId");
  if (template_id.empty()) {
    return failure(400, text::kTemplateRequired);
  }
  const Project& project = *context.project;
  if (auto refused = refuse_project_template(deps, project.organisation_id, template_id)) {
    return std::move(*refused);
  }
  auto attachable = attachable_organisations(deps.storage, project.id, *context.user);
  if (!attachable) {
    return directory_error(deps, "choosing organisations", attachable.error());
  }
  const std::set<std::string> options = ids_of(*attachable);
  std::vector<OrganisationUser> memberships;
  for (const std::string& id : std::get<std::vector<std::string>>(ids)) {
    auto membership = deps.storage.find_organisation_user(id);
    if (!membership) {
      return directory_error(deps, "reading a membership", membership.error());
    }
    // An unknown id and a membership of an organisation the caller may not attach to are answered
    // alike, so the reply does not reveal that the second exists. The test for an empty optional
    // has to come first, as the other operand dereferences it.
    if (!*membership || options.count((*membership)->organisation_id) == 0) {
      return failure(404, text::kUserNotFound);
    }
    memberships.push_back(std::move(**membership));
  }
  auto added = deps.storage.add_project_people(project.id, memberships, template_id);
  if (!added) {
    return directory_error(deps, "adding people", added.error());
  }
  // Counts just the newly added. With three chosen and one of them already on the project the
  // count is 2, so the reply is the plural success with two ids. A count of 0 gives the info reply
  // instead.
  const std::size_t count = added->added_user_ids.size();
  if (count == 0) {
    return success({{"type", "info"},
                    {"message", added->already_there == 1 ? std::string(kAlreadyInProject)
                                                          : "Users are already in this project"},
                    {"addedUserIds", nlohmann::json::array()}});
  }
  return success({{"type", "success"},
                  {"message", count == 1 ? "User added to project successfully"
                                         : "Users added to project successfully"},
                  {"addedUserIds", added->added_user_ids}});
}

Reply remove(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto removed =
      deps.storage.remove_project_person(context.project->id, context.params.at("userId"));
  if (!removed) {
    return directory_error(deps, "removing a person", removed.error());
  }
  // Storage decides and removes in one call, so there is no earlier check here; the handler only
  // turns the outcome into a status. Both refusals return from inside the switch, so the success
  // reply is reached for removed alone.
  switch (*removed) {
    case RemovalOutcome::not_there:
      return failure(404, "User not found in this project");
    case RemovalOutcome::last_administrator:
      return failure(400, "A project needs at least one administrator");
    case RemovalOutcome::removed:
      break;
  }
  return success({{"message", "User removed from project"}});
}

}  // namespace

// Each handler captures its own copy of deps, so the argument need not outlive this call, but the
// storage that the copy refers to must. lookup-user has no project in its path, so its route asks
// only for a signed-in caller and leaves the project check to lookup.
std::vector<Route> people_routes(const DirectoryRoutesDeps& deps) {
  return {
      Route{"GET", "/api/project/{organisationId}/{projectId}/directory/people",
            Access::project_member, kViewDirectory, false, BodyKind::none,
            [deps](RequestContext& context) { return people_page(deps, context); }},
      Route{"GET", "/api/project/{organisationId}/{projectId}/directory/people/add",
            Access::project_member, kAddPeople, false, BodyKind::none,
            [deps](RequestContext& context) { return candidates_page(deps, context); }},
      Route{"GET", "/api/directory/lookup-user", Access::signed_in, std::nullopt, false,
            BodyKind::none, [deps](RequestContext& context) { return lookup(deps, context); }},
      Route{"POST", "/api/directory/{projectId}/users/create-and-add", Access::project_member,
            kAddPeople, false, BodyKind::json,
            [deps](RequestContext& context) { return create_and_add(deps, context); }},
      Route{"POST", "/api/directory/{projectId}/users/add", Access::project_member, kAddPeople,
            false, BodyKind::json,
            [deps](RequestContext& context) { return add_existing(deps, context); }},
      Route{"DELETE", "/api/directory/{projectId}/users/{userId}", Access::project_member,
            kRemovePeople, false, BodyKind::none,
            [deps](RequestContext& context) { return remove(deps, context); }},
  };
}

}  // namespace ostrel::service
