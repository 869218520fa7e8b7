#include "context/badge_counts.hpp"

namespace ostrel::service {

Result<BadgeCounts> badge_counts(Storage&, const User&) { return BadgeCounts{}; }

nlohmann::json badge_counts_json(const BadgeCounts& counts) {
  return {{"pendingApprovalsCount", counts.pending_approvals},
          {"openInspectionIssueCount", counts.open_inspection_issues},
          {"pendingSubmittalReviewCount", counts.pending_submittal_reviews},
          {"myItemsActionRequiredCount", counts.my_items_action_required}};
}

}  // namespace ostrel::service
