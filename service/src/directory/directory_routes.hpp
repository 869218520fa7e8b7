#pragma once

// The project and organisation directory: the people on a project and the organisation each
// is there for, looking a person up by address, adding people (with an invitation and a
// pending account for an address without one), removing them, the companies on a project
// (real organisations: guests brought on with their director, and the organisations of its
// people), an organisation's own members, and the project's distribution groups.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Outbox;
class OriginPolicy;
class Log;

struct DirectoryRoutesDeps {
  Storage& storage;
  Outbox& outbox;
  const OriginPolicy& origins;
  Log& log;
};

std::vector<Route> directory_routes(const DirectoryRoutesDeps& deps);

}  // namespace ostrel::service
