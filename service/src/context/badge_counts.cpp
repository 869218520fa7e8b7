/*
 * Counts the items waiting for a user, for one project or summed over the projects the user
 * belongs to, and shapes the counts as JSON. The sum calls the single-project count once per
 * project, and any failure ends it with that error, so no partial total is returned.
 */
#include "context/badge_counts.hpp"

#include "storage/storage.hpp"
#include "workflows/workflow_engine.hpp"

namespace ostrel::service {

Result<BadgeCounts> badge_counts(Storage& storage, const User& user) {
  auto projects = storage.list_member_projects(user.id);
  if (!projects) {
    return projects.error();
  }
  BadgeCounts total;
  for (const MemberProject& member : *projects) {
    // Permissions differ by project, so the membership is read for each one.
    auto membership = storage.find_project_member(member.project.id, user.id);
    if (!membership) {
      return membership.error();
    }
    // The read worked but found no membership, so the project adds nothing and the loop goes on.
    if (!*membership) {
      continue;
    }
    auto counts = project_badge_counts(storage, user, member.project, (*membership)->permissions);
    if (!counts) {
      return counts.error();
    }
    total.pending_approvals += counts->pending_approvals;
    total.open_inspection_issues += counts->open_inspection_issues;
    total.pending_submittal_reviews += counts->pending_submittal_reviews;
    total.my_items_action_required += counts->my_items_action_required;
  }
  return total;
}

Result<BadgeCounts> project_badge_counts(Storage& storage, const User& user, const Project& project,
                                         const nlohmann::json& permissions) {
  BadgeCounts counts;
  // The engine gets the user together with this project's permissions.
  auto ready = WorkflowEngine(storage).ready_count(project, {user, permissions});
  if (!ready) {
    return ready.error();
  }
  counts.pending_approvals = *ready;
  return counts;
}

nlohmann::json badge_counts_json(const BadgeCounts& counts) {
  return {{"pendingApprovalsCount", counts.pending_approvals},
          {"openInspectionIssueCount", counts.open_inspection_issues},
          {"pendingSubmittalReviewCount", counts.pending_submittal_reviews},
          {"myItemsActionRequiredCount", counts.my_items_action_required}};
}

}  // namespace ostrel::service
