#pragma once

// Approval workflow calls: templates (`/api/workflows/templates`, organisation templates need
// the organisation's `tools`/`can_manage_tools`, project templates and the project switch for
// organisation templates the project's), the people a project template may name as approvers
// (`/api/projects/{projectId}/users`), a workflow instance and decisions on it
// (`/api/project/{organisationId}/{projectId}/workflows/instances/{instanceId}[/decision]`) and
// the approvals page data (`/api/project/{organisationId}/{projectId}/contracts/workflows`).

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct WorkflowRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> workflow_routes(const WorkflowRoutesDeps& deps);

}  // namespace ostrel::service
