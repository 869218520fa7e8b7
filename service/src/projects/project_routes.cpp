/*
 * Answers the project requests: where the user may create a project, creating it, saving its
 * details, switching on the organisation's templates and serving its pictures. Each handler makes
 * its checks first and returns the refusing reply at once, and a failed storage call is logged and
 * answered with a 500. The two creation handlers share project_creator_access, so they agree on
 * who may create. Saving and activating have their permission named in the route table, while the
 * other handlers check access themselves.
 */
#include "projects/project_routes.hpp"

#include "account/picture_upload.hpp"
#include "auth/account_forms.hpp"
#include "core/log.hpp"
#include "files/context_images.hpp"
#include "organisations/organisation_access.hpp"
#include "projects/project_form.hpp"
#include "storage/settings_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// Checked against the user's membership in project_creator_access and not named in the route
// table, since the organisation comes from the request body or from the user's active choice.
const PermissionRequirement kCreateProjects{"settings", "can_create_projects"};

// The error's own message goes to the log only; the client gets the general text.
Reply internal_error(const ProjectRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("projects: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// The organisation may get a new project from this user: a member holding the code, and a host.
std::variant<OrganisationAccess, Reply> project_creator_access(const ProjectRoutesDeps& deps,
                                                               const std::string& organisation_id,
                                                               const User& user) {
  // A refusal from organisation_access is passed on unchanged.
  auto access = organisation_access(deps.storage, deps.log, organisation_id, user, std::nullopt);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  const auto& granted = std::get<OrganisationAccess>(access);
  // Tested before the permission, so a member of an organisation that is not a host gets this
  // answer whatever codes they hold.
  if (granted.organisation.account_type != AccountType::host) {
    return failure(403, text::kOnlyHostsCreateProjects);
  }
  if (!holds_permission(granted.membership.permissions, kCreateProjects.module,
                        kCreateProjects.code)) {
    return failure(403, text::kNoPermission);
  }
  return access;
}

Reply add_project_data(const ProjectRoutesDeps& deps, RequestContext& context) {
  const User& user = *context.user;
  if (!user.organisation_id) {
    return failure(400, text::kSelectOrganisationFirst);
  }
  // Looked up before project_creator_access so that a stale choice of organisation leads to
  // "select one first" and not to an access refusal. The result has two layers: the outer one is
  // empty when storage failed, the inner one when the user is no member.
  auto membership = deps.storage.find_organisation_member(*user.organisation_id, user.id);
  if (!membership) {
    return internal_error(deps, "checking the active organisation", membership.error());
  }
  // An active organisation the user no longer belongs to is no choice at all.
  if (!*membership) {
    return failure(400, text::kSelectOrganisationFirst);
  }
  auto access = project_creator_access(deps, *user.organisation_id, user);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  return success({{"organisationId", *user.organisation_id}});
}

// Access is settled before the form is read, so a caller who may not create projects gets that
// refusal even when the form has problems too.
Reply add_project(const ProjectRoutesDeps& deps, RequestContext& context) {
  auto access =
      project_creator_access(deps, string_field(context.body, "organisationId"), *context.user);
  if (auto* refused = std::get_if<Reply>(&access)) {
    return std::move(*refused);
  }
  auto form = parse_new_project(context.body);
  if (auto* problem = std::get_if<ProjectFormProblem>(&form)) {
    return failure(400, *problem);
  }
  const auto& fresh = std::get<NewProjectForm>(form);
  // Taken from the organisation that passed the access check, not from the parsed form. It refers
  // into access, which must therefore stay alive until the reply is built.
  const std::string& organisation_id = std::get<OrganisationAccess>(access).organisation.id;
  auto project =
      deps.storage.create_project_for(organisation_id, fresh.name, fresh.fields, context.user->id);
  if (!project) {
    return internal_error(deps, "creating a project", project.error());
  }
  return success({{"projectId", project->id}, {"organisationId", organisation_id}});
}

Reply save_info(const ProjectRoutesDeps& deps, RequestContext& context) {
  // The stored fields go in with the body so that a single sent date can be checked against the
  // other stored one.
  auto form = parse_project_details(context.body, context.project->fields);
  if (auto* problem = std::get_if<ProjectFormProblem>(&form)) {
    return failure(400, *problem);
  }
  const auto& details = std::get<ProjectDetailsForm>(form);
  // Only the changes are handed over, and a name that was not sent goes as nullopt.
  if (auto saved =
          deps.storage.update_project_details(context.project->id, details.name, details.changes);
      !saved) {
    return internal_error(deps, "saving project details", saved.error());
  }
  return success();
}

Reply activate_templates(const ProjectRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  // The organisation in the body must be the project's own; a mismatch answers as if the project
  // did not exist.
  if (string_field(context.body, "organisationId") != project.organisation_id) {
    return failure(404, "Project not found");
  }
  auto activated = deps.storage.activate_tool_templates(project.organisation_id, project.id);
  if (!activated) {
    return internal_error(deps, "activating templates", activated.error());
  }
  // Contract types are commercial settings: the project switches the organisation's on.
  auto contract_types =
      SettingsStore(deps.storage)
          .activate_all(project.organisation_id, project.id, SettingKind::contract_type);
  if (!contract_types) {
    return internal_error(deps, "activating contract types", contract_types.error());
  }
  // Refused only when both steps found nothing. With no tool templates but two contract types the
  // call succeeds, and the mail and document counts come from a default ActivatedTemplates.
  if (!*activated && *contract_types == 0) {
    return failure(400, text::kNoTemplatesToActivate);
  }
  const ActivatedTemplates counts = activated->value_or(ActivatedTemplates{});
  return success({{"activated",
                   {{"contractTypes", *contract_types},
                    {"mailTypes", counts.mail_types},
                    {"documentTypes", counts.document_types}}}});
}

// The route asks only for a signed-in user, so membership of the project or its organisation is
// checked here. A bad name, a reader without access and a missing picture all get the same 404,
// which does not tell an outsider whether the picture exists.
Reply read_image(const ProjectRoutesDeps& deps, RequestContext& context) {
  const std::string& project_id = context.params.at("projectId");
  const std::string& name = context.params.at("name");
  const auto content_type = picture_content_type(name);
  // Both values go on to form the picture's storage place, so the id must be plain and the name
  // must have a known picture type before either is used.
  if (!is_plain_id(project_id) || !content_type) {
    return failure(404, text::kNotFound);
  }
  auto allowed = deps.storage.belongs_to_project_or_its_organisation(project_id, context.user->id);
  if (!allowed) {
    return internal_error(deps, "checking an image reader", allowed.error());
  }
  if (!*allowed) {
    return failure(404, text::kNotFound);
  }
  // The reply may be kept for 300 seconds, five minutes, by the reader's own browser but not by
  // shared caches, because access depends on the user.
  auto reply = picture_reply(deps.files, project_picture_place(project_id, name), *content_type,
                             "private, max-age=300");
  if (!reply) {
    return internal_error(deps, "opening an image", reply.error());
  }
  // The outer result tells of a storage failure, the inner one of a missing picture.
  if (!*reply) {
    return failure(404, text::kNotFound);
  }
  return std::move(**reply);
}

}  // namespace

// Each closure copies deps, but that struct holds references, so the storage, file store and log
// must outlive the routes. The handlers that read context.project are registered with
// Access::project_member.
std::vector<Route> project_routes(const ProjectRoutesDeps& deps) {
  return {
      Route{"GET", "/api/add-project/data", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return add_project_data(deps, context); }},
      Route{"POST", "/api/add-project", Access::signed_in, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return add_project(deps, context); }},
      Route{"POST", "/api/projects/{projectId}/settings/info", Access::project_member,
            PermissionRequirement{"settings", "can_manage_settings"}, false, BodyKind::json,
            [deps](RequestContext& context) { return save_info(deps, context); }},
      Route{"POST", "/api/projects/{projectId}/activate-templates", Access::project_member,
            PermissionRequirement{"tools", "can_manage_tools"}, false, BodyKind::json,
            [deps](RequestContext& context) { return activate_templates(deps, context); }},
      Route{"GET", "/api/projects/image/projects/{projectId}/{name}", Access::signed_in,
            std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return read_image(deps, context); }},
  };
}

}  // namespace ostrel::service
