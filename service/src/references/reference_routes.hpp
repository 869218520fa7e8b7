#pragma once

// Record references within a project:
// - POST /api/project/{organisationId}/{projectId}/resolve-references turns references into the
//   titles and links the referring record shows;
// - the attach dialog's source lists, one path per reference type: the project's documents, and
//   an empty list marked `available: false` for every type whose module keeps no records yet.

#include <cstddef>
#include <string_view>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kTooManyReferences = "Too many references";
}  // namespace text

// The most references one resolve call takes.
inline constexpr std::size_t kMaxResolvedReferences = 200;

struct ReferenceRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> reference_routes(const ReferenceRoutesDeps& deps);
std::vector<Route> reference_source_routes(const ReferenceRoutesDeps& deps);

}  // namespace ostrel::service
