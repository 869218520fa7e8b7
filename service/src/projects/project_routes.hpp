#pragma once

// Projects: where the caller may create one (GET /api/add-project/data), creating it (POST
// /api/add-project), its details (POST /api/projects/{projectId}/settings/info), taking over
// the organisation's tool settings (POST /api/projects/{projectId}/activate-templates), and
// its pictures (GET /api/projects/image/{key}).

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class FileStore;
class Log;

namespace text {
inline constexpr std::string_view kOnlyHostsCreateProjects =
    "Only host organisations can create projects";
inline constexpr std::string_view kSelectOrganisationFirst = "Select an organisation first";
inline constexpr std::string_view kNoTemplatesToActivate = "No organisation templates to activate";
}  // namespace text

struct ProjectRoutesDeps {
  Storage& storage;
  FileStore& files;
  Log& log;
};

std::vector<Route> project_routes(const ProjectRoutesDeps& deps);

}  // namespace ostrel::service
