#pragma once

// The desktop application's updates, published as files in DATA/releases/ (the release tool
// writes them): GET /api/desktop-updates/latest.json answers the manifest, or 204 when no release
// is published, and GET /api/desktop-updates/files/{name} the packages it names. Updates are
// public: the packages are signed, and the desktop checks before anyone has signed in.

#include <filesystem>
#include <string_view>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

struct DesktopUpdateRoutesDeps {
  std::filesystem::path releases_dir;
};

std::vector<Route> desktop_update_routes(const DesktopUpdateRoutesDeps& deps);

// A plain file name of the releases folder: letters, digits, `.`, `_` and `-`, not starting with
// a dot (no `/`, no `..`, no hidden or temporary files).
bool is_release_file_name(std::string_view name);

}  // namespace ostrel::service
