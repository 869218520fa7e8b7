// The people of an organisation, for choosing a contract's contacts, and switching a project's
// contract settings on from its organisation's templates.

#include <algorithm>

#include "commercial_settings/active_settings.hpp"
#include "commercial_settings/settings_access.hpp"
#include "contracts/contract_settings_common.hpp"
#include "projects/project_routes.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kActivated = "Contract settings activated for this project";

// A member of the organisation, or a member of the project whose directory holds it.
SettingsStep<bool> may_list_users(const ContractSettingsRoutesDeps& deps, const User& caller,
                                  const std::string& organisation_id,
                                  const std::string& project_id) {
  // Each lookup has two layers: the outer result says whether storage could answer, the inner
  // value whether the caller was found. Testing only one of them would mix up a storage failure
  // with a plain refusal.
  auto membership = deps.storage.find_organisation_member(organisation_id, caller.id);
  if (!membership) {
    return contract_settings_error(deps, "checking an organisation member", membership.error());
  }
  if (*membership) {
    return true;
  }
  // With no project named, direct membership was the only way in, so the answer is a plain no
  // rather than an error.
  if (project_id.empty()) {
    return false;
  }
  auto project_membership = deps.storage.find_project_member(project_id, caller.id);
  if (!project_membership) {
    return contract_settings_error(deps, "checking a project member", project_membership.error());
  }
  if (!*project_membership) {
    return false;
  }
  // Being in the project is not enough: the requested organisation must also be on the project's
  // own list. Otherwise a member of one project could read the people of an unrelated organisation
  // just by sending its id.
  auto organisations = deps.storage.list_project_organisations(project_id);
  if (!organisations) {
    return contract_settings_error(deps, "listing project organisations", organisations.error());
  }
  // If the project lists organisations A and B, its member may list the people of either, but
  // asking for C gives false.
  return std::any_of(
      organisations->begin(), organisations->end(),
      [&](const ProjectOrganisation& entry) { return entry.organisation.id == organisation_id; });
}

Reply organisation_users(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  // A missing parameter and an empty one both become an empty string, so one check below covers
  // both.
  const std::string organisation_id = context.query_value("organisationId").value_or("");
  const std::string project_id = context.query_value("projectId").value_or("");
  if (organisation_id.empty()) {
    return failure(400, "organisationId is required");
  }
  auto allowed = may_list_users(deps, *context.user, organisation_id, project_id);
  // The step holds either a finished error reply or the yes/no answer. The reply has to be ruled
  // out first, because std::get<bool> throws when the variant holds the other type.
  if (auto* refused = std::get_if<Reply>(&allowed)) {
    return std::move(*refused);
  }
  if (!std::get<bool>(allowed)) {
    return failure(403, text::kNoPermission);
  }
  auto users = deps.storage.list_organisation_users(organisation_id);
  if (!users) {
    return contract_settings_error(deps, "listing organisation users", users.error());
  }
  // Starting from an explicit array makes an organisation without people come out as [] instead of
  // null.
  nlohmann::json data = nlohmann::json::array();
  for (const OrganisationUser& member : *users) {
    data.push_back({{"id", member.id},
                    {"userId", member.user.id},
                    {"firstName", member.user.first_name},
                    {"lastName", member.user.last_name},
                    {"email", member.user.email}});
  }
  return success_data(std::move(data));
}

Reply activate_contract_settings(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  if (!may_set_up_contracts(context.permissions)) {
    return failure(403, text::kNoPermission);
  }
  const Project& project = *context.project;
  const std::optional<std::string> organisation_id = body_text(context.body, "organisationId");
  // The organisation in the body is optional, and an empty one counts as not sent. When it is
  // given it must be the project's own, and a mismatch is answered as if the project did not
  // exist.
  if (organisation_id && !organisation_id->empty() && *organisation_id != project.organisation_id) {
    return failure(404, "Project not found");
  }
  auto count = activate_contract_templates(deps.storage, project);
  // An error and a count of zero are different outcomes: the first goes through the shared error
  // helper, the second is answered with 400 below.
  if (!count) {
    return contract_settings_error(deps, "activating contract settings", count.error());
  }
  // Nothing switched on is not a success: the page would wait for lists that never come.
  if (*count == 0) {
    return failure(400, text::kNoTemplatesToActivate);
  }
  return success({{"message", kActivated}});
}

}  // namespace

// Each handler captures its own copy of deps, so the routes do not depend on the argument
// outliving this call.
std::vector<Route> organisation_users_routes(const ContractSettingsRoutesDeps& deps) {
  return {
      Route{"GET", "/api/organisations/users", Access::signed_in, std::nullopt, false,
            BodyKind::none,
            [deps](RequestContext& context) { return organisation_users(deps, context); }},
      // Either the tools manage code or the right to create contracts: checked in the handler.
      Route{"POST", "/api/projects/{projectId}/activate-templates/contracts",
            Access::project_member, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return activate_contract_settings(deps, context); }},
  };
}

}  // namespace ostrel::service
