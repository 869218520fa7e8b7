/*
 * Answers four GET routes by reading rows from storage and assembling them into one JSON reply
 * each. Access checks happen before a handler runs: the handlers dereference the user,
 * organisation and project in the request context without testing them, so a route must keep an
 * access level that fills what its handler uses. The organisation and project handlers then read
 * the membership again, because they send its template and it may have ended since the check. A
 * failed read is logged and becomes a 500, so the client never gets a partly filled layout.
 */
#include "context/layout_routes.hpp"

#include "access/permissions.hpp"
#include "account/user_json.hpp"
#include "commercial_settings/settings_pages.hpp"
#include "context/badge_counts.hpp"
#include "context/context_json.hpp"
#include "core/log.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// The storage message goes to the log only; the client gets the fixed text, whatever failed.
Reply internal_error(const LayoutRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("layout: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

nlohmann::json optional_text(const std::optional<std::string>& value) {
  return optional_text_json(value);
}

// The field can hold any JSON, so a logo that is not text is sent as null and the client only has
// to handle a string or null.
nlohmann::json project_logo(const Project& project) {
  const nlohmann::json logo = project_field(project, "logo");
  return logo.is_string() ? logo : nlohmann::json();
}

Reply layout(const LayoutRoutesDeps& deps, RequestContext& context) {
  const User& user = *context.user;
  auto organisations = deps.storage.list_member_organisations(user.id);
  auto projects = deps.storage.list_member_projects(user.id);
  // Both lists are read before either is tested. When both fail, the organisations error is the
  // one logged.
  if (!organisations || !projects) {
    return internal_error(deps, "memberships",
                          organisations ? projects.error() : organisations.error());
  }
  // userActiveOrganisation stays null unless the loop below meets the organisation named on the
  // user's row, so a user without a matching membership has no active organisation.
  nlohmann::json header = {{"organisations", nlohmann::json::array()},
                           {"projects", nlohmann::json::array()},
                           {"userActiveOrganisation", nullptr}};
  for (const MemberOrganisation& member : *organisations) {
    const Organisation& organisation = member.organisation;
    header["organisations"].push_back({{"id", organisation.id},
                                       {"name", organisation.name},
                                       {"logo", optional_text(organisation.logo)}});
    // Only an organisation the user still belongs to can be the active one.
    if (user.organisation_id == organisation.id) {
      // Creating projects takes both a host account and the permission. A guest organisation's
      // member whose template grants can_create_projects still gets canCreateProjects false.
      const bool host = organisation.account_type == AccountType::host;
      header["userActiveOrganisation"] = {
          {"id", organisation.id},
          {"name", organisation.name},
          {"logo", optional_text(organisation.logo)},
          {"accountType", host ? "host" : "guest"},
          {"canCreateProjects",
           host && holds_permission(member.permissions, "settings", "can_create_projects")}};
    }
  }
  // Archived projects are listed too, marked by isArchived; leaving them out is up to the client.
  // The organisation name comes with the row, so it does not depend on the organisation being in
  // the list above.
  for (const MemberProject& member : *projects) {
    header["projects"].push_back({{"organisationId", member.project.organisation_id},
                                  {"organisationName", member.organisation_name},
                                  {"projectId", member.project.id},
                                  {"name", member.project.name},
                                  {"logo", project_logo(member.project)},
                                  {"isArchived", member.project.archived_at.has_value()}});
  }
  // The counts are part of the reply, so failing to get them fails the whole layout rather than
  // showing zeros that look real.
  auto counts = badge_counts(deps.storage, user);
  if (!counts) {
    return internal_error(deps, "badge counts", counts.error());
  }
  return success({{"id", user.id},
                  {"user", user_json(user)},
                  {"header", std::move(header)},
                  {"badgeCounts", badge_counts_json(*counts)}});
}

Reply organisation_layout(const LayoutRoutesDeps& deps, RequestContext& context) {
  const User& user = *context.user;
  const Organisation& organisation = *context.organisation;
  auto membership = deps.storage.find_organisation_member(organisation.id, user.id);
  auto projects = deps.storage.list_organisation_projects_of_member(organisation.id, user.id);
  auto templates = deps.storage.list_permission_templates(organisation.id);
  // The nested choice follows the order of the reads: membership, then projects, then templates.
  // It must only reach templates.error() once the other two are known to have succeeded.
  if (!membership || !projects || !templates) {
    return internal_error(
        deps, "organisation layout",
        !membership ? membership.error() : (!projects ? projects.error() : templates.error()));
  }
  // There are two layers here: the result says whether the read worked, the optional inside it
  // whether a membership was found. Both must be tested before member_access dereferences the
  // membership twice further down.
  if (!*membership) {
    return failure(403, text::kNotOrganisationMember);  // left between the check and now
  }
  // A viewer without the permission gets 0 and the count is not read at all. With three
  // applications pending, a permitted member sees 3 and another member sees 0, so a 0 in the reply
  // does not prove that none are waiting.
  std::int64_t pending_applications = 0;
  if (holds_permission(context.permissions, "user_applications", "can_view_user_applications")) {
    auto counted = deps.storage.count_pending_applications(organisation.id);
    if (!counted) {
      return internal_error(deps, "pending applications", counted.error());
    }
    pending_applications = *counted;
  }
  nlohmann::json project_list = nlohmann::json::array();
  for (const Project& project : *projects) {
    project_list.push_back({{"projectId", project.id},
                            {"organisationId", project.organisation_id},
                            {"name", project.name},
                            {"logo", project_logo(project)},
                            {"isArchived", project.archived_at.has_value()}});
  }
  nlohmann::json template_list = nlohmann::json::array();
  // Only what is needed to name a template is sent; the permissions it grants stay out of this
  // list.
  for (const PermissionTemplate& found : *templates) {
    template_list.push_back(
        {{"id", found.id}, {"name", found.name}, {"scope", template_scope_text(found.scope)}});
  }
  const Address& address = organisation.address;
  const bool host = organisation.account_type == AccountType::host;
  // isHostAccountType and isHostOrganisation carry the same value here, because the caller is
  // already known to be a member. In the project layout isHostOrganisation also depends on that
  // membership. The permissions sent are the set held in the request context, not one worked out
  // again from the membership just read.
  return success({{"user", user_json(user)},
                  {"organisation",
                   {{"id", organisation.id},
                    {"name", organisation.name},
                    {"logo", optional_text(organisation.logo)},
                    {"accountType", account_type_name(organisation.account_type)},
                    {"description", organisation.description},
                    {"businessNumber", organisation.business_number},
                    {"discipline", organisation.discipline},
                    {"mailPrefix", organisation.mail_prefix},
                    {"address",
                     {{"name", address.name},
                      {"streetAddress1", address.street_address1},
                      {"city", address.city},
                      {"state", address.state},
                      {"postalCode", address.postal_code},
                      {"country", address.country}}}}},
                  {"projects", std::move(project_list)},
                  {"organisationAccess", member_access(**membership)},
                  {"isUsersPrimaryOrganisation", user.organisation_id == organisation.id},
                  {"isHostAccountType", host},
                  {"isHostOrganisation", host},
                  {"orgPermissions", context.permissions},
                  {"pendingApplicationsCount", pending_applications},
                  {"organisationPermissionTemplates", std::move(template_list)}});
}

Reply project_layout(const LayoutRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  const Organisation& organisation = *context.organisation;
  // Two memberships matter: the project one gives the access sent to the client, while the
  // organisation one only decides isHostOrganisation. Someone can be in the project without
  // belonging to its organisation, so only a missing project membership is refused.
  auto membership = deps.storage.find_project_member(project.id, context.user->id);
  auto organisation_member =
      deps.storage.find_organisation_member(organisation.id, context.user->id);
  if (!membership || !organisation_member) {
    return internal_error(deps, "project layout",
                          membership ? organisation_member.error() : membership.error());
  }
  if (!*membership) {
    return failure(403, text::kNotProjectMember);
  }
  // The badge counts are given the same permission set that is sent as projectPermissions, so both
  // parts of the reply rest on one set.
  auto counts = project_badge_counts(deps.storage, *context.user, project, context.permissions);
  if (!counts) {
    return internal_error(deps, "badge counts", counts.error());
  }
  // Fields the project does not hold come out as null through project_field, so the keys are
  // always present. isHostOrganisation needs an organisation membership and a host account: a
  // project member from outside a host organisation gets false, and so does a member of a guest
  // organisation.
  return success({{"project",
                   {{"id", project.id},
                    {"organisationId", project.organisation_id},
                    {"organisationName", organisation.name},
                    {"name", project.name},
                    {"description", project_field(project, "description")},
                    {"projectCode", project_field(project, "projectCode")},
                    {"projectValue", project_field(project, "projectValue")},
                    {"projectCurrency", project_field(project, "projectCurrency")},
                    {"projectStartDate", project_field(project, "projectStartDate")},
                    {"projectEndDate", project_field(project, "projectEndDate")},
                    {"logo", project_logo(project)},
                    {"archivedAt", optional_text(project.archived_at)},
                    {"location", project_location(project)}}},
                  {"projectAccess", member_access(**membership)},
                  {"isHostOrganisation", organisation_member->has_value() &&
                                             organisation.account_type == AccountType::host},
                  {"projectPermissions", context.permissions},
                  {"badgeCounts", badge_counts_json(*counts)}});
}

Reply tools_layout(const LayoutRoutesDeps& deps, RequestContext& context) {
  const Organisation& organisation = *context.organisation;
  // The organisation's commercial settings lists (its contract types among them).
  auto reply = organisation_settings_json(deps.storage, organisation.id);
  // This must be tested before the keys are added, since they are written straight into the
  // settings object that the read returned. A settings list named organisation or
  // toolDefaultsCreated would be overwritten by them.
  if (!reply) {
    return internal_error(deps, "tools layout", reply.error());
  }
  (*reply)["organisation"] = {{"id", organisation.id},
                              {"name", organisation.name},
                              {"accountType", account_type_name(organisation.account_type)}};
  (*reply)["toolDefaultsCreated"] = organisation.tool_defaults_created;
  return success(std::move(*reply));
}

}  // namespace

// Each handler captures its own copy of deps, so the argument may go away after this call. The
// copy still holds references, so the storage and the log must outlive the returned routes.
std::vector<Route> layout_routes(const LayoutRoutesDeps& deps) {
  return {
      Route{"GET", "/api/layout", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return layout(deps, context); }},
      Route{"GET", "/api/organisation/{organisationId}/layout", Access::organisation_member,
            std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return organisation_layout(deps, context); }},
      Route{"GET", "/api/project/{organisationId}/{projectId}/layout", Access::project_member,
            std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return project_layout(deps, context); }},
      Route{"GET", "/api/organisation/{organisationId}/tools", Access::organisation_member,
            std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return tools_layout(deps, context); }},
  };
}

}  // namespace ostrel::service
