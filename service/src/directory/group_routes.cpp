// Distribution groups: named sets of a project's people that mail is addressed to. Everyone who
// sees the directory sees the groups; changing them takes the right to add people, and only
// people on the project can be in them.

#include "auth/account_forms.hpp"
#include "directory/directory_forms.hpp"
#include "directory/directory_json.hpp"
#include "directory/directory_support.hpp"
#include "directory/project_gate.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

const PermissionRequirement kViewDirectory{"directory", "can_view_directory"};
// Checked inside the handlers through project_gate, not by the router: the paths of the changing
// routes name no project to check it on.
const PermissionRequirement kManageGroups{"directory", "can_add_people"};

constexpr std::string_view kGroupNotFound = "Distribution group not found";

// The project's people as group members, by user id.
Result<std::map<std::string, nlohmann::json>> members_by_id(Storage& storage,
                                                            const std::string& project_id) {
  // The companies are loaded along with the people because person_json looks up each person's
  // organisation among them. Either storage error is passed back unlogged, so the caller has to
  // report it.
  auto people = storage.list_project_people(project_id);
  if (!people) {
    return people.error();
  }
  auto companies = storage.list_project_organisations(project_id);
  if (!companies) {
    return companies.error();
  }
  const auto organisations = organisations_by_id(*companies);
  std::map<std::string, nlohmann::json> by_id;
  for (const DirectoryPerson& person : *people) {
    by_id.emplace(person.user.id, person_json(person, organisations));
  }
  return by_id;
}

Reply list_groups(const DirectoryRoutesDeps& deps, RequestContext& context) {
  // Both reads run before either is checked. If both fail, the error of the groups is the one
  // logged.
  auto groups = deps.storage.list_distribution_groups(context.project->id);
  auto members = members_by_id(deps.storage, context.project->id);
  if (!groups || !members) {
    return directory_error(deps, "listing groups", groups ? members.error() : groups.error());
  }
  nlohmann::json list = nlohmann::json::array();
  for (const DistributionGroup& group : *groups) {
    list.push_back(group_json(group, *members));
  }
  return success({{"groups", std::move(list)}});
}

// Owns the group and the gate's result, both moved in. Handlers keep references into it, so the
// variant that holds it must live as long as they use them.
struct GroupAccess {
  DistributionGroup group;
  ProjectGate gate;
};

// The group, for someone who may change the groups of its project while it is not archived.
// People outside its project are told it does not exist.
std::variant<GroupAccess, Reply> group_access(const DirectoryRoutesDeps& deps,
                                              const RequestContext& context) {
  // at() throws when the parameter is missing, so this may only be called from routes whose path
  // has {groupId}.
  auto group = deps.storage.find_distribution_group(context.params.at("groupId"));
  if (!group) {
    return directory_error(deps, "reading a group", group.error());
  }
  if (!*group) {
    return failure(404, kGroupNotFound);
  }
  // The project to check comes from the stored group, not from the request, which names only the
  // group. Passing kGroupNotFound gives outsiders the same text as an unknown id gets above.
  auto gate = project_gate(deps.storage, deps.log, (*group)->project_id, *context.user,
                           {kManageGroups, true, kGroupNotFound});
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  return GroupAccess{std::move(**group), std::move(std::get<ProjectGate>(gate))};
}

// The group as it now stands, with the fields of `extra`.
Reply group_reply(const DirectoryRoutesDeps& deps, const std::string& group_id,
                  nlohmann::json extra) {
  // Reads the group again after the change, so the reply shows what storage now holds. It can be
  // gone by then if someone else deleted it in between, which gives the 404 below.
  auto group = deps.storage.find_distribution_group(group_id);
  if (!group) {
    return directory_error(deps, "reading a group", group.error());
  }
  if (!*group) {
    return failure(404, kGroupNotFound);
  }
  auto members = members_by_id(deps.storage, (*group)->project_id);
  if (!members) {
    return directory_error(deps, "reading members", members.error());
  }
  // `extra` must be a JSON object, since the group is added to it under a key. The callers pass
  // one holding just the message.
  extra["group"] = group_json(**group, *members);
  return success(std::move(extra));
}

// The form is checked before the project here, so a bad name gives a 400 even for a project the
// caller may not change. update_group checks access first.
Reply create_group(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto form = parse_group_form(context.body);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&form)) {
    return failure(400, *problem);
  }
  auto gate = project_gate(deps.storage, deps.log, string_field(context.body, "projectId"),
                           *context.user, {kManageGroups, true});
  if (auto* refused = std::get_if<Reply>(&gate)) {
    return std::move(*refused);
  }
  const Project& project = std::get<ProjectGate>(gate).project;
  // An empty organisationId skips this check. One that differs from the project's own organisation
  // is answered as if the project did not exist.
  if (const std::string organisation_id = string_field(context.body, "organisationId");
      !organisation_id.empty() && organisation_id != project.organisation_id) {
    return failure(404, "Project not found");
  }
  DistributionGroup group;
  group.project_id = project.id;
  group.name = std::get<GroupForm>(form).name;
  group.description = std::get<GroupForm>(form).description;
  group.created_by = context.user->id;
  auto created = deps.storage.create_distribution_group(group);
  if (!created) {
    return directory_error(deps, "creating a group", created.error());
  }
  // The id comes from the row storage returned; the local `group` was never given one.
  return group_reply(deps, created->id, {{"message", "Distribution group created"}});
}

Reply update_group(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto access = group_access(deps, context);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  auto form = parse_group_form(context.body);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&form)) {
    return failure(400, *problem);
  }
  // A reference into `access`, which lives to the end of the function, so it is still valid for
  // the reply after the update.
  const std::string& id = std::get<GroupAccess>(access).group.id;
  // Name and description are written together, so an update replaces both and not just the one
  // that changed.
  auto updated = deps.storage.update_distribution_group(id, std::get<GroupForm>(form).name,
                                                        std::get<GroupForm>(form).description);
  if (!updated) {
    return directory_error(deps, "updating a group", updated.error());
  }
  return group_reply(deps, id, {{"message", "Distribution group updated"}});
}

Reply delete_group(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto access = group_access(deps, context);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  auto deleted = deps.storage.delete_distribution_group(std::get<GroupAccess>(access).group.id);
  if (!deleted) {
    return directory_error(deps, "deleting a group", deleted.error());
  }
  // group_access has already found the group, so false here means that it went away between that
  // read and the delete.
  if (!*deleted) {
    return failure(404, kGroupNotFound);
  }
  return success({{"message", "Distribution group deleted"}});
}

// Takes organisation membership ids, not user ids, and resolves each to its user before storing.
// The whole list is checked first, so one unknown id or one person outside the project refuses the
// request and nobody is added.
Reply add_members(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto access = group_access(deps, context);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  const DistributionGroup& group = std::get<GroupAccess>(access).group;
  auto ids = parse_id_list(context.body, "organisationUserIds", text::kSelectAtLeastOneUser);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&ids)) {
    return failure(400, *problem);
  }
  std::vector<std::string> user_ids;
  for (const std::string& id : std::get<std::vector<std::string>>(ids)) {
    auto membership = deps.storage.find_organisation_user(id);
    if (!membership) {
      return directory_error(deps, "reading a membership", membership.error());
    }
    if (!*membership) {
      return failure(404, text::kUserNotFound);
    }
    // Belonging to an organisation is not enough: the membership's user is looked up on the
    // group's own project.
    auto on_project = deps.storage.find_project_member(group.project_id, (*membership)->user.id);
    if (!on_project) {
      return directory_error(deps, "checking a project member", on_project.error());
    }
    if (!*on_project) {
      return failure(400, "Only people on this project can be added to its groups");
    }
    user_ids.push_back((*membership)->user.id);
  }
  // Gives back the user ids that were really added, which the reply is built from. The people are
  // read only to turn those ids into person objects.
  auto added = deps.storage.add_distribution_group_members(group.id, user_ids);
  auto members = members_by_id(deps.storage, group.project_id);
  if (!added || !members) {
    return directory_error(deps, "adding group members", added ? members.error() : added.error());
  }
  nlohmann::json added_members = nlohmann::json::array();
  for (const std::string& user_id : *added) {
    if (const auto found = members->find(user_id); found != members->end()) {
      added_members.push_back(found->second);
    }
  }
  // The count is taken from the ids storage reports, not from the person objects found: one id
  // gives "1 member added", three give "3 members added". An empty list is a success too, with its
  // own message.
  const std::string message = added->empty()
                                  ? std::string("Everyone selected is already in the group")
                                  : counted(added->size(), "member") + " added";
  return success({{"addedMembers", std::move(added_members)}, {"message", message}});
}

// Unlike in add_members, the ids go to storage as they were sent, without being resolved through
// organisation memberships or checked one by one.
Reply remove_members(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto access = group_access(deps, context);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  auto ids = parse_id_list(context.body, "memberIds", text::kSelectAtLeastOneUser);
  if (auto* problem = std::get_if<DirectoryFormProblem>(&ids)) {
    return failure(400, *problem);
  }
  auto removed = deps.storage.remove_distribution_group_members(
      std::get<GroupAccess>(access).group.id, std::get<std::vector<std::string>>(ids));
  if (!removed) {
    return directory_error(deps, "removing group members", removed.error());
  }
  // Only a count of zero is refused. If two of three ids were removed, the request succeeds and
  // reports 2.
  if (*removed == 0) {
    return failure(404, "Member not found");
  }
  // A single removal has its own wording without the number: 1 gives "Member removed", 2 gives "2
  // members removed".
  return success({{"removed", *removed},
                  {"message", *removed == 1 ? std::string("Member removed")
                                            : counted(*removed, "member") + " removed"}});
}

}  // namespace

// Each handler captures `deps` by value, but the struct holds references, so storage, outbox,
// origins and log must outlive the routes. Only the listing names its project in the path and has
// the router check the permission. The others ask just for a signed-in user, so their handlers
// must go through group_access or project_gate before changing anything; a new changing route
// needs the same.
std::vector<Route> group_routes(const DirectoryRoutesDeps& deps) {
  return {
      Route{"GET", "/api/project/{organisationId}/{projectId}/directory/distribution-groups",
            Access::project_member, kViewDirectory, false, BodyKind::none,
            [deps](RequestContext& context) { return list_groups(deps, context); }},
      Route{"POST", "/api/directory/distribution-groups", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return create_group(deps, context); }},
      Route{"PUT", "/api/directory/distribution-groups/{groupId}", Access::signed_in, std::nullopt,
            false, BodyKind::json,
            [deps](RequestContext& context) { return update_group(deps, context); }},
      Route{"DELETE", "/api/directory/distribution-groups/{groupId}", Access::signed_in,
            std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return delete_group(deps, context); }},
      Route{"POST", "/api/directory/distribution-groups/{groupId}/members", Access::signed_in,
            std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return add_members(deps, context); }},
      Route{"DELETE", "/api/directory/distribution-groups/{groupId}/members", Access::signed_in,
            std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return remove_members(deps, context); }},
  };
}

}  // namespace ostrel::service
