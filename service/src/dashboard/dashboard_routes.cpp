/*
 * Serves the dashboard as one nested list and stores the caller's display preferences. The read
 * handler loads organisations, projects and preferences, lists the organisations first, then files
 * each project under its own, using a map from organisation id to list position. The save handler
 * turns loosely typed JSON into optional values, where an empty one means the setting was not
 * usable or not sent, and passes them to storage.
 */
#include "dashboard/dashboard_routes.hpp"

#include <map>

#include "account/user_json.hpp"
#include "context/context_json.hpp"
#include "core/log.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// The detail goes to the log only; the client gets a fixed text with status 500.
Reply internal_error(const DashboardRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("dashboard: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

nlohmann::json preferences_json(const DashboardPreferences& preferences) {
  return {{"dashboardViewMode", preferences.view_mode},
          {"dismissedProfileCard", preferences.dismissed_profile_card}};
}

// The projects array is created empty so that an organisation without projects still sends [], and
// so that the dashboard handler can append to it.
nlohmann::json organisation_json(const Organisation& organisation) {
  return {{"id", organisation.id},
          {"name", organisation.name},
          {"logo", optional_text_json(organisation.logo)},
          {"accountType", account_type_name(organisation.account_type)},
          {"projects", nlohmann::json::array()}};
}

nlohmann::json text_field(const Project& project, std::string_view name) {
  const nlohmann::json value = project_field(project, name);
  // Anything that is not a string is sent as null, so the client has only text or null to handle.
  return value.is_string() ? value : nlohmann::json();
}

Reply dashboard(const DashboardRoutesDeps& deps, RequestContext& context) {
  const User& user = *context.user;
  auto organisations = deps.storage.list_member_organisations(user.id);
  auto projects = deps.storage.list_member_projects(user.id);
  auto preferences = deps.storage.find_dashboard_preferences(user.id);
  // All three loads have run by now; if several failed, only the first in this order is reported.
  if (!organisations || !projects || !preferences) {
    return internal_error(deps, "loading",
                          !organisations ? organisations.error()
                                         : (!projects ? projects.error() : preferences.error()));
  }
  nlohmann::json list = nlohmann::json::array();
  // Indexes are kept rather than pointers or references, because list may move its elements as it
  // grows.
  std::map<std::string, std::size_t> position;  // organisation id -> index in list
  for (const MemberOrganisation& member : *organisations) {
    position[member.organisation.id] = list.size();
    list.push_back(organisation_json(member.organisation));
  }
  for (const MemberProject& member : *projects) {
    const Project& project = member.project;
    auto found = position.find(project.organisation_id);
    if (found == position.end()) {
      // A project of an organisation the user does not belong to: that organisation shows too,
      // with only this user's projects.
      auto organisation = deps.storage.find_organisation(project.organisation_id);
      if (!organisation) {
        return internal_error(deps, "finding an organisation", organisation.error());
      }
      // When storage has no such organisation, the project is left out and the rest of the
      // dashboard still loads.
      if (!*organisation) {
        continue;
      }
      // The size is read before the push, so it is the index the new entry is about to get. With A
      // and B at 0 and 1, the first project of C records 2, and later projects of C find it there
      // without another lookup.
      found = position.emplace(project.organisation_id, list.size()).first;
      list.push_back(organisation_json(**organisation));
    }
    // found is valid on both paths: it came from the search or from the emplace above.
    list[found->second]["projects"].push_back({{"projectId", project.id},
                                               {"organisationId", project.organisation_id},
                                               {"name", project.name},
                                               {"description", text_field(project, "description")},
                                               {"logo", text_field(project, "logo")},
                                               {"photo", text_field(project, "photo")},
                                               {"isArchived", project.archived_at.has_value()},
                                               {"location", project_location(project)}});
  }
  return success({{"user", user_json(user)},
                  {"organisations", std::move(list)},
                  {"userPreferences", preferences_json(*preferences)}});
}

Reply save_preferences(const DashboardRoutesDeps& deps, RequestContext& context) {
  const nlohmann::json& body = context.body;
  std::optional<std::string> view_mode;
  std::optional<bool> dismissed;
  // An absent or null mode leaves view_mode empty. One that is present but not among the four
  // names is refused here, before anything is saved.
  if (body.is_object() && body.contains("dashboardViewMode") &&
      !body["dashboardViewMode"].is_null()) {
    const nlohmann::json& mode = body["dashboardViewMode"];
    if (!mode.is_string() ||
        (mode != "list" && mode != "tile" && mode != "detailed" && mode != "map")) {
      return failure(400, text::kInvalidViewMode);
    }
    view_mode = mode.get<std::string>();
  }
  if (body.is_object() && body.contains("dismissedProfileCard")) {
    const nlohmann::json& flag = body["dismissedProfileCard"];
    // The JSON library compares values of different types as unequal instead of throwing, so the
    // flag can be tested against each accepted form in turn. A value matching neither group, such
    // as null or "yes", leaves dismissed empty and is not an error, unlike a bad view mode.
    if (flag == true || flag == 1 || flag == "1" || flag == "true") {
      dismissed = true;
    } else if (flag == false || flag == 0 || flag == "0" || flag == "false") {
      dismissed = false;
    }
  }
  auto saved = deps.storage.save_dashboard_preferences(context.user->id, view_mode, dismissed);
  if (!saved) {
    return internal_error(deps, "saving preferences", saved.error());
  }
  // The reply is built from what storage returned, since the request may have named only one of
  // the two settings.
  return success({{"userPreferences", preferences_json(*saved)}});
}

}  // namespace

// The handlers copy deps, but its members are references, so the storage and the log must outlive
// the routes.
std::vector<Route> dashboard_routes(const DashboardRoutesDeps& deps) {
  return {
      Route{"GET", "/api/dashboard", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return dashboard(deps, context); }},
      Route{"POST", "/api/settings/dashboard/preferences", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return save_preferences(deps, context); }},
  };
}

}  // namespace ostrel::service
