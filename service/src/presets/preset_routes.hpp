#pragma once

// Saved register views (/api/data-table-presets): listing, saving, changing and deleting them.
// Who sees a view and who may change it is decided here and in the storage query, never by the
// client: a person's own views, the views shared with a project's members, and those shared
// with an organisation, which only its administrators save.

#include <string_view>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kInvalidTableKey = "Invalid table key";
inline constexpr std::string_view kInvalidViewName = "View name must be 1 to 100 characters";
inline constexpr std::string_view kInvalidViewScope = "Scope must be user, project or organisation";
inline constexpr std::string_view kInvalidViewConfig = "Invalid view configuration";
inline constexpr std::string_view kNothingToChange = "Nothing to change";
inline constexpr std::string_view kOrganisationViewsAdminOnly =
    "Only organisation administrators can save organisation views";
inline constexpr std::string_view kCannotChangeView = "You cannot change this view";
inline constexpr std::string_view kViewNotFound = "View not found";
}  // namespace text

struct PresetRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> preset_routes(const PresetRoutesDeps& deps);

}  // namespace ostrel::service
