/*
 * Filters a project's organisations down to those the caller may attach people to, stopping with
 * the error if any read fails.
 */
#include "directory/attachable_organisations.hpp"

#include "access/permissions.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

Result<std::vector<ProjectOrganisation>> attachable_organisations(Storage& storage,
                                                                  const std::string& project_id,
                                                                  const User& caller) {
  auto on_project = storage.list_project_organisations(project_id);
  if (!on_project) {
    return on_project.error();
  }
  std::vector<ProjectOrganisation> attachable;
  for (ProjectOrganisation& company : *on_project) {
    bool allowed =
        company.brought_onto_project && company.organisation.account_type == AccountType::guest;
    // Guest companies brought onto the project pass without a lookup. For the others, a caller
    // with no membership row is refused, and so is a member without the permission.
    if (!allowed) {
      auto membership = storage.find_organisation_member(company.organisation.id, caller.id);
      if (!membership) {
        return membership.error();
      }
      allowed = *membership &&
                holds_permission((*membership)->permissions, "directory", "can_add_people");
    }
    if (allowed) {
      attachable.push_back(std::move(company));
    }
  }
  return attachable;
}

}  // namespace ostrel::service
