/*
 * Looks up an organisation and the user's membership, and returns both or the reply to send
 * instead. The checks go from existence to membership to permission, so the first that fails
 * decides the status.
 */
#include "organisations/organisation_access.hpp"

#include "core/log.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

std::variant<OrganisationAccess, Reply> organisation_access(
    Storage& storage, Log& log, const std::string& organisation_id, const User& user,
    const std::optional<PermissionRequirement>& permission) {
  if (organisation_id.empty()) {
    return failure(404, "Organisation not found");
  }
  auto organisation = storage.find_organisation(organisation_id);
  auto membership = storage.find_organisation_member(organisation_id, user.id);
  // A failed read is a 500, kept apart from a read that found nothing.
  if (!organisation || !membership) {
    log.error("organisation access: " +
              (organisation ? membership.error() : organisation.error()).message);
    return failure(500, text::kInternalError);
  }
  if (!*organisation) {
    return failure(404, "Organisation not found");
  }
  if (!*membership) {
    return failure(403, text::kNotOrganisationMember);
  }
  // Without a required permission, membership alone is enough.
  if (permission &&
      !holds_permission((*membership)->permissions, permission->module, permission->code)) {
    return failure(403, text::kNoPermission);
  }
  return OrganisationAccess{std::move(**organisation), std::move(**membership)};
}

}  // namespace ostrel::service
