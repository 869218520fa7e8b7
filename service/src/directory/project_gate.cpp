/*
 * Loads a project, the caller's membership and the owning organisation, and returns what was found
 * or the reply that refuses the caller. The checks run from existence to membership, permission,
 * archiving and organisation, and the first that fails decides the answer. Callers test the
 * variant for a Reply before using the rest.
 */
#include "directory/project_gate.hpp"

#include "core/log.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kProjectNotFound = "Project not found";

}  // namespace

std::variant<ProjectGate, Reply> project_gate(Storage& storage, Log& log,
                                              const std::string& project_id, const User& caller,
                                              const ProjectGateRules& rules) {
  const std::string_view not_found =
      rules.outsider_text.empty() ? kProjectNotFound : rules.outsider_text;
  // An absent id arrives as an empty string and is answered like an unknown project, without
  // asking storage.
  if (project_id.empty()) {
    return failure(404, not_found);
  }
  auto project = storage.find_project(project_id);
  auto membership = storage.find_project_member(project_id, caller.id);
  if (!project || !membership) {
    log.error("directory: project access: " +
              (project ? membership.error() : project.error()).message);
    return failure(500, text::kInternalError);
  }
  if (!*project) {
    return failure(404, not_found);
  }
  if (!*membership) {
    return rules.outsider_text.empty() ? failure(403, text::kNotProjectMember)
                                       : failure(404, rules.outsider_text);
  }
  // Must follow the membership test, since the permissions are read from that row.
  if (rules.permission && !holds_permission((*membership)->permissions, rules.permission->module,
                                            rules.permission->code)) {
    return failure(403, text::kNoPermission);
  }
  if (rules.write && (*project)->archived_at) {
    return failure(403, text::kProjectArchived);
  }
  auto organisation = storage.find_organisation((*project)->organisation_id);
  if (!organisation) {
    log.error("directory: project access: " + organisation.error().message);
    return failure(500, text::kInternalError);
  }
  // A project whose organisation row is gone is answered as not found, because a ProjectGate
  // carries both.
  if (!*organisation) {
    return failure(404, not_found);
  }
  return ProjectGate{std::move(**project), std::move(**organisation),
                     std::move((*membership)->permissions)};
}

}  // namespace ostrel::service
