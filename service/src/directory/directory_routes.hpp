#pragma once

// The project directory: the companies on a project
// (GET /api/project/{organisationId}/{projectId}/directory/organisations), read from the
// project's `directory_organisation` records.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct DirectoryRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> directory_routes(const DirectoryRoutesDeps& deps);

}  // namespace ostrel::service
