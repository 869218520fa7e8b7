/*
 * Serves a manifest and package files straight from the releases folder through two GET routes
 * open to anyone. Both handlers open the file per request, so a newly published file is served
 * without a restart. They differ when there is nothing to serve: the manifest route answers 204,
 * the package route 404.
 */
#include "updates/desktop_update_routes.hpp"

#include <algorithm>

#include "core/open_file.hpp"
#include "http/envelope.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kManifestName = "latest.json";
constexpr std::size_t kMaxNameLength = 255;

// A 204 carries no body, so the content type is cleared as well.
Reply no_release() {
  Reply reply;
  reply.status = 204;
  reply.content_type.clear();
  reply.with_header("Cache-Control", "no-store");
  return reply;
}

Reply file_reply(std::shared_ptr<OpenFile> file, std::string content_type) {
  Reply reply;
  reply.file = std::move(file);
  reply.content_type = std::move(content_type);
  reply.with_header("X-Content-Type-Options", "nosniff");
  return reply;
}

Reply manifest(const DesktopUpdateRoutesDeps& deps) {
  if (deps.releases_dir.empty()) {
    return no_release();  // a service set up without a releases folder publishes nothing
  }
  auto opened = OpenFile::open(deps.releases_dir / kManifestName);
  // The result has two levels: an error means the open failed and gives 500, while an empty value
  // means there is no such file.
  if (!opened) {
    return failure(500, text::kInternalError);
  }
  if (!*opened) {
    return no_release();
  }
  Reply reply = file_reply(std::move(*opened), "application/json");
  // A new release must be seen at the next check, not when a cache expires.
  reply.with_header("Cache-Control", "no-store");
  return reply;
}

Reply package(const DesktopUpdateRoutesDeps& deps, RequestContext& context) {
  const std::string& name = context.params.at("name");
  // Checked before the name is joined to the folder, because joining an absolute path would
  // replace the folder altogether.
  if (!is_release_file_name(name)) {
    return failure(400, "Invalid file name");
  }
  if (deps.releases_dir.empty()) {
    return failure(404, text::kNotFound);
  }
  auto opened = OpenFile::open(deps.releases_dir / name);
  if (!opened) {
    return failure(500, text::kInternalError);
  }
  if (!*opened) {
    return failure(404, text::kNotFound);
  }
  return file_reply(std::move(*opened), "application/octet-stream");
}

}  // namespace

bool is_release_file_name(std::string_view name) {
  // Refusing a leading dot also rules out `.` and `..`; dots further in, as in `app-1.2.zip`, are
  // allowed.
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

std::vector<Route> desktop_update_routes(const DesktopUpdateRoutesDeps& deps) {
  std::vector<Route> routes;
  // The handlers capture deps by value, since they run after this function's argument may be gone.
  routes.push_back(Route{"GET", "/api/desktop-updates/latest.json", Access::anyone, std::nullopt,
                         false, BodyKind::none,
                         [deps](RequestContext&) { return manifest(deps); }});
  routes.push_back(Route{"GET", "/api/desktop-updates/files/{name}", Access::anyone, std::nullopt,
                         false, BodyKind::none,
                         [deps](RequestContext& context) { return package(deps, context); }});
  return routes;
}

}  // namespace ostrel::service
