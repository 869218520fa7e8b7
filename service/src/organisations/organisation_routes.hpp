#pragma once

// Organisations: creating one (POST /api/organisations), its details (PATCH
// /api/organisations/{organisationId}), office (POST .../settings/address), logo (POST and
// DELETE /api/organisations/image, served at GET /api/organisations/image/{key}), its default
// tool settings (POST /api/tool-defaults), and the caller's memberships (GET
// /api/organisations/user, POST /api/settings/profile/organisation/set-active).

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class FileStore;
class Log;

struct OrganisationRoutesDeps {
  Storage& storage;
  FileStore& files;
  Log& log;
};

std::vector<Route> organisation_routes(const OrganisationRoutesDeps& deps);

}  // namespace ostrel::service
