#include "context/layout_routes.hpp"

#include "access/permissions.hpp"
#include "account/user_json.hpp"
#include "core/log.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

nlohmann::json project_logo(const Project& project) {
  const auto found = project.fields.find("logo");
  return found != project.fields.end() && found->is_string() ? *found : nlohmann::json();
}

Reply layout(const LayoutRoutesDeps& deps, RequestContext& context) {
  const User& user = *context.user;
  auto organisations = deps.storage.list_member_organisations(user.id);
  auto projects = deps.storage.list_member_projects(user.id);
  if (!organisations || !projects) {
    deps.log.error("layout: " + (organisations ? projects.error() : organisations.error()).message);
    return failure(500, text::kInternalError);
  }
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
  for (const MemberProject& member : *projects) {
    header["projects"].push_back({{"organisationId", member.project.organisation_id},
                                  {"organisationName", member.organisation_name},
                                  {"projectId", member.project.id},
                                  {"name", member.project.name},
                                  {"logo", project_logo(member.project)},
                                  {"isArchived", member.project.archived_at.has_value()}});
  }
  return success({{"id", user.id}, {"user", user_json(user)}, {"header", std::move(header)}});
}

}  // namespace

std::vector<Route> layout_routes(const LayoutRoutesDeps& deps) {
  return {
      Route{"GET", "/api/layout", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return layout(deps, context); }},
  };
}

}  // namespace ostrel::service
