// Companies in the directory: the organisations on a project, a guest organisation made with
// its director from a project's directory, and an organisation's own members.

#include <algorithm>
#include <map>
#include <set>

#include "auth/account_forms.hpp"
#include "core/log.hpp"
#include "directory/directory_forms.hpp"
#include "directory/directory_json.hpp"
#include "directory/directory_support.hpp"
#include "directory/project_gate.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

const PermissionRequirement kViewDirectory{"directory", "can_view_directory"};
// Used in two ways: the organisation routes carry it in the route table, while
// create_with_director hands it to project_gate itself.
const PermissionRequirement kAddPeople{"directory", "can_add_people"};
const PermissionRequirement kRemovePeople{"directory", "can_remove_people"};

// Joins two lists in memory by organisation id instead of querying the people of each company
// separately.
Reply project_organisations(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto people = deps.storage.list_project_people(context.project->id);
  auto companies = deps.storage.list_project_organisations(context.project->id);
  // Both reads have run by now; if both failed, the error of the people list is the one reported.
  if (!people || !companies) {
    return directory_error(deps, "listing organisations",
                           people ? companies.error() : people.error());
  }
  // Holds pointers into `*people`, so that list must stay alive and unchanged until the JSON is
  // built.
  std::map<std::string, std::vector<const DirectoryPerson*>> people_of;
  for (const DirectoryPerson& person : *people) {
    // People without an organisation on the project have no company to be shown under, so they do
    // not appear in this reply.
    if (person.organisation_id && listed_in_directory(person)) {
      people_of[*person.organisation_id].push_back(&person);
    }
  }
  nlohmann::json organisations = nlohmann::json::array();
  for (const ProjectOrganisation& company : *companies) {
    // operator[] makes an empty list for a company with nobody listed, so the company still
    // appears, without people.
    organisations.push_back(project_organisation_json(company, people_of[company.organisation.id]));
  }
  return success({{"organisations", std::move(organisations)}});
}

// Works in a fixed order: check the form, check the caller's rights on the project, check the
// template, create, then invite. Everything that can refuse the caller's input without writing
// comes before the create call.
Reply create_with_director(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto form = parse_new_guest_organisation(context.body);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&form)) {
    return failure(400, *problem);
  }
  const NewGuestOrganisation& fresh = std::get<NewGuestOrganisation>(form);
  // The project is named in the body, not in the path, so the route table can only ask for a
  // signed-in user. The permission on that project has to be checked here, before anything is
  // stored.
  auto gate =
      project_gate(deps.storage, deps.log, fresh.project_id, *context.user, {kAddPeople, true});
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  const Project& project = std::get<ProjectGate>(gate).project;
  // The template id also comes from the body, so it is checked against the organisation that owns
  // the project.
  if (auto refused =
          refuse_project_template(deps, project.organisation_id, fresh.project_template_id)) {
    return std::move(*refused);
  }
  auto created = deps.storage.create_guest_organisation(fresh);
  if (!created) {
    return directory_error(deps, "creating an organisation", created.error());
  }
  // An empty result without an error means that the organisation clashes with an existing one. The
  // message speaks of the business number if one was given and of the name otherwise.
  if (!*created) {
    return failure(409, fresh.organisation.business_number.empty()
                            ? "An organisation with this name already exists. Consider joining "
                              "the existing one."
                            : "An organisation with this business number already exists. "
                              "Consider joining the existing one.");
  }
  const CreatedGuestOrganisation& made = **created;
  // Mail goes out only if the director is still pending and this call added them; in other cases
  // the request succeeds without an invitation.
  if (made.director.pending && made.director.outcome == AddPersonOutcome::added) {
    if (auto invited = invite_to_project(deps, context, project, made.director.user.email,
                                         made.organisation.name);
        !invited) {
      deps.log.error("directory: mailing an invitation: " + invited.error().message);
      // The organisation is already stored and is not removed here, so the reply says which half
      // of the work succeeded.
      return failure(500,
                     "The organisation was created, but its director's invitation could "
                     "not be sent");
    }
  }
  return success(
      {{"organisationId", made.organisation.id},
       {"directorUserId", made.director.user.id},
       {"message", "Organisation \"" + made.organisation.name + "\" created successfully"}});
}

Reply organisation_directory(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto members = deps.storage.list_organisation_users(context.organisation->id);
  if (!members) {
    return directory_error(deps, "listing members", members.error());
  }
  nlohmann::json users = nlohmann::json::array();
  for (const OrganisationUser& member : *members) {
    users.push_back(organisation_user_json(member));
  }
  return success({{"users", std::move(users)}});
}

// People who work on the organisation's projects without belonging to it. Each shows only the
// organisations they are on those projects for, which the projects' directories show anyway.
Reply organisation_candidates(const DirectoryRoutesDeps& deps, RequestContext& context) {
  // A person can come back in several rows, so the rows are first folded into one entry per user
  // and only then turned into JSON.
  auto people = deps.storage.list_organisation_candidates(context.organisation->id);
  if (!people) {
    return directory_error(deps, "listing candidates", people.error());
  }
  // Caches names by organisation id, so each organisation is read once however many people share
  // it. One that is not found is cached as an empty name.
  std::map<std::string, std::string> names;
  // `by_user` is sorted by user id; this list remembers the order in which the rows first named
  // each user, and the reply follows it.
  std::vector<std::string> order;
  std::map<std::string, std::pair<User, std::vector<std::string>>> by_user;
  for (const DirectoryPerson& person : *people) {
    auto [entry, fresh] =
        by_user.try_emplace(person.user.id, person.user, std::vector<std::string>());
    if (fresh) {
      order.push_back(person.user.id);
    }
    // The user has already been recorded above, so someone without an organisation is still
    // listed, with no memberships and a null active organisation.
    if (!person.organisation_id) {
      continue;
    }
    auto& memberships = entry->second.second;
    // Keeps each organisation once, in the order first seen; the first entry later serves as the
    // fallback for the active one.
    if (std::find(memberships.begin(), memberships.end(), *person.organisation_id) ==
        memberships.end()) {
      memberships.push_back(*person.organisation_id);
    }
    if (names.count(*person.organisation_id) == 0) {
      auto organisation = deps.storage.find_organisation(*person.organisation_id);
      if (!organisation) {
        return directory_error(deps, "reading an organisation", organisation.error());
      }
      names[*person.organisation_id] = *organisation ? (*organisation)->name : std::string();
    }
  }
  nlohmann::json users = nlohmann::json::array();
  for (const std::string& id : order) {
    const auto& [user, memberships] = by_user.at(id);
    nlohmann::json listed = nlohmann::json::array();
    for (const std::string& organisation_id : memberships) {
      listed.push_back({{"organisationId", organisation_id}, {"name", names[organisation_id]}});
    }
    // The user's own active organisation is shown only if it is among the listed ones. Someone
    // active in X but working on these projects for A and then B is shown with A, and X is not
    // revealed.
    const bool active_listed =
        user.organisation_id && std::find(memberships.begin(), memberships.end(),
                                          *user.organisation_id) != memberships.end();
    const std::optional<std::string> active =
        active_listed ? user.organisation_id
                      : (memberships.empty() ? std::nullopt
                                             : std::optional<std::string>(memberships.front()));
    users.push_back(
        {{"id", user.id},
         {"firstName", user.first_name},
         {"lastName", user.last_name},
         {"email", user.email},
         {"jobTitle", user.job_title},
         {"activeOrganisation",
          active ? nlohmann::json{{"id", *active}, {"name", names[*active]}} : nlohmann::json()},
         {"memberships", std::move(listed)},
         {"dateCreated", user.created_at}});
  }
  return success({{"users", std::move(users)}});
}

// Accepts either a single `userId` or a list in `userIds`. A non-empty `userId` wins, and the list
// is then not read at all.
Reply add_to_organisation(const DirectoryRoutesDeps& deps, RequestContext& context) {
  std::vector<std::string> ids;
  if (const std::string one = string_field(context.body, "userId"); !one.empty()) {
    ids.push_back(one);
  } else {
    auto many = parse_id_list(context.body, "userIds", text::kSelectAtLeastOneUserToAdd);
    if (auto* problem = std::get_if<DirectoryFormProblem>(&many)) {
      return failure(400, *problem);
    }
    ids = std::move(std::get<std::vector<std::string>>(many));
  }
  const std::string& organisation_id = context.organisation->id;
  // Only people this organisation already works with (on its projects), or its own members.
  auto candidates = deps.storage.list_organisation_candidates(organisation_id);
  auto members = deps.storage.list_organisation_users(organisation_id);
  if (!candidates || !members) {
    return directory_error(deps, "listing candidates",
                           candidates ? members.error() : candidates.error());
  }
  // Existing members are allowed as well, so adding one again leads to the "already a member"
  // reply and not to "not found".
  std::set<std::string> allowed;
  for (const DirectoryPerson& person : *candidates) {
    allowed.insert(person.user.id);
  }
  for (const OrganisationUser& member : *members) {
    allowed.insert(member.user.id);
  }
  // All ids are checked before the write, so one unknown id refuses the whole request and nobody
  // is added.
  for (const std::string& id : ids) {
    if (allowed.count(id) == 0) {
      return failure(404, text::kUserNotFound);
    }
  }
  auto added = deps.storage.add_organisation_users(organisation_id, ids);
  if (!added) {
    return directory_error(deps, "adding members", added.error());
  }
  // Counts only the people newly added. With three ids of which one was already a member, the
  // count is 2 and the reply uses the plural, without mentioning the third.
  const std::size_t count = added->added_user_ids.size();
  if (count == 0) {
    return success({{"type", "info"},
                    {"message", added->already_there == 1
                                    ? "User is already a member of this organisation"
                                    : "Users are already members of this organisation"}});
  }
  return success({{"type", "success"},
                  {"message", count == 1 ? "User added to organisation successfully"
                                         : "Users added to organisation successfully"}});
}

// Storage decides and removes in one call, and this function only translates the outcome. The
// `userId` parameter comes from the route's path pattern, so renaming it there would make `at`
// throw.
Reply remove_from_organisation(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto removed =
      deps.storage.remove_organisation_user(context.organisation->id, context.params.at("userId"));
  if (!removed) {
    return directory_error(deps, "removing a member", removed.error());
  }
  // There is no default case: a new outcome without its own case would run on to the success reply
  // below.
  switch (*removed) {
    case RemovalOutcome::not_there:
      return failure(404, "User not found in this organisation");
    case RemovalOutcome::last_administrator:
      return failure(400, "An organisation needs at least one administrator");
    case RemovalOutcome::removed:
      break;
  }
  return success({{"message", "User removed from organisation"}});
}

}  // namespace

// Each handler captures its own copy of `deps`, so it does not depend on the argument still
// existing when a request arrives.
std::vector<Route> company_routes(const DirectoryRoutesDeps& deps) {
  return {
      Route{"GET", "/api/project/{organisationId}/{projectId}/directory/organisations",
            Access::project_member, kViewDirectory, false, BodyKind::none,
            [deps](RequestContext& context) { return project_organisations(deps, context); }},
      Route{"POST", "/api/directory/organisations/create-with-director", Access::signed_in,
            std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return create_with_director(deps, context); }},
      Route{"GET", "/api/organisation/{organisationId}/directory", Access::organisation_member,
            kViewDirectory, false, BodyKind::none,
            [deps](RequestContext& context) { return organisation_directory(deps, context); }},
      Route{"GET", "/api/organisation/{organisationId}/directory/add", Access::organisation_member,
            kAddPeople, false, BodyKind::none,
            [deps](RequestContext& context) { return organisation_candidates(deps, context); }},
      Route{"POST", "/api/directory/organisations/{organisationId}/users/add",
            Access::organisation_member, kAddPeople, false, BodyKind::json,
            [deps](RequestContext& context) { return add_to_organisation(deps, context); }},
      Route{"DELETE", "/api/directory/organisations/{organisationId}/users/{userId}",
            Access::organisation_member, kRemovePeople, false, BodyKind::none,
            [deps](RequestContext& context) { return remove_from_organisation(deps, context); }},
  };
}

}  // namespace ostrel::service
