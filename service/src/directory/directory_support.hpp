#pragma once

// What the directory's route files share: their route lists, the failure every one of them
// logs the same way, the project template check and the invitation of pending accounts.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory_routes.hpp"
#include "http/envelope.hpp"
#include "ostrel/result.hpp"
#include "storage/directory_rows.hpp"

namespace ostrel::service {

namespace text {
inline constexpr std::string_view kTemplateNotFound = "Permission template not found";
inline constexpr std::string_view kCannotAttachToOrganisation =
    "You cannot add people to this organisation";
inline constexpr std::string_view kUserNotFound = "User not found";
}  // namespace text

// The project's people (GET .../directory/people and people/add, lookup, create-and-add, add,
// remove).
std::vector<Route> people_routes(const DirectoryRoutesDeps& deps);
// Companies: the project's organisations, create-with-director, an organisation's directory.
std::vector<Route> company_routes(const DirectoryRoutesDeps& deps);
// Distribution groups.
std::vector<Route> group_routes(const DirectoryRoutesDeps& deps);

Reply directory_error(const DirectoryRoutesDeps& deps, std::string_view what, const Error& error);

// Nothing when the template is a project template of the organisation; else the refusal.
std::optional<Reply> refuse_project_template(const DirectoryRoutesDeps& deps,
                                             const std::string& organisation_id,
                                             const std::string& template_id);

std::map<std::string, Organisation> organisations_by_id(
    const std::vector<ProjectOrganisation>& companies);

// Mails the invitation of a person with a pending account to the project.
Result<void> invite_to_project(const DirectoryRoutesDeps& deps, const RequestContext& context,
                               const Project& project, const std::string& email,
                               const std::string& organisation_name);

// "{n} {noun}" with "s" added unless there is exactly one.
std::string counted(std::size_t n, std::string_view noun);

}  // namespace ostrel::service
