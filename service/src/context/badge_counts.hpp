#pragma once

// The counts the navigation shows as badges. Each is 0 until the module that owns what it
// counts exists; such a module adds its count here.

#include <nlohmann/json.hpp>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

struct BadgeCounts {
  std::int64_t pending_approvals = 0;
  std::int64_t open_inspection_issues = 0;
  std::int64_t pending_submittal_reviews = 0;
  std::int64_t my_items_action_required = 0;
};

// Across every project the user is on.
Result<BadgeCounts> badge_counts(Storage& storage, const User& user);
// Within one project, for a user holding `permissions` there.
Result<BadgeCounts> project_badge_counts(Storage& storage, const User& user, const Project& project,
                                         const nlohmann::json& permissions);

// {pendingApprovalsCount, openInspectionIssueCount, pendingSubmittalReviewCount,
// myItemsActionRequiredCount}
nlohmann::json badge_counts_json(const BadgeCounts& counts);

}  // namespace ostrel::service
