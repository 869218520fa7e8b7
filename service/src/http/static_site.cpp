/*
 * Answers a raw URL path with a file from below root_. StaticSite::serve decodes and checks the
 * segments, resolves the joined path, and gives file_reply either that file or index.html.
 * StaticSite::open makes the root canonical first, because is_inside compares it with canonical
 * paths.
 */
#include "http/static_site.hpp"

#include <system_error>

#include "http/content_types.hpp"
#include "http/url.hpp"

namespace ostrel::service {

namespace {

// Runs on decoded segments, so "%2e%2e" is seen as ".." and "%2F" as a slash. Control bytes
// include NUL, which would cut the path short in a system call.
bool is_safe_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") {
    return false;
  }
  for (char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\') {
      return false;
    }
  }
  return true;
}

// Compares whole components, not characters: "/srv/app2" is not inside "/srv/app". The root itself
// counts as inside.
bool is_inside(const std::filesystem::path& root, const std::filesystem::path& candidate) {
  auto root_part = root.begin();
  auto candidate_part = candidate.begin();
  for (; root_part != root.end(); ++root_part, ++candidate_part) {
    if (candidate_part == candidate.end() || *root_part != *candidate_part) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<StaticSite> StaticSite::open(const std::filesystem::path& client_dir) {
  std::error_code error;
  auto root = std::filesystem::canonical(client_dir, error);
  if (error || !std::filesystem::is_directory(root, error)) {
    return std::nullopt;
  }
  return StaticSite(std::move(root));
}

Reply StaticSite::file_reply(const std::filesystem::path& path, bool immutable) const {
  auto file = OpenFile::open(path);
  if (!file || !*file) {
    return failure(404, text::kNotFound);
  }
  Reply reply;
  reply.content_type = std::string(content_type_for_name(path.filename().string()));
  reply.with_header("X-Content-Type-Options", "nosniff");
  // Hashed build output never changes under its name; everything else is revalidated.
  reply.with_header("Cache-Control",
                    immutable ? "public, max-age=31536000, immutable" : "no-cache");
  reply.file = std::move(*file);
  return reply;
}

Reply StaticSite::serve(std::string_view raw_path) const {
  auto segments = decoded_path_segments(raw_path);
  if (!segments) {
    return failure(400, text::kInvalidPath);
  }
  // Only one trailing empty segment is dropped; "/dir//" still holds another and is refused below.
  if (!segments->empty() && segments->back().empty()) {
    segments->pop_back();  // "/dir/" is looked up like "/dir"
  }
  std::filesystem::path candidate = root_;
  for (const std::string& segment : *segments) {
    if (!is_safe_segment(segment)) {
      return failure(400, text::kInvalidPath);
    }
    candidate /= segment;
  }
  const bool immutable =
      segments->size() > 2 && (*segments)[0] == "_app" && (*segments)[1] == "immutable";
  std::error_code error;
  // Resolving follows symbolic links, so the check below sees the real target. A missing file sets
  // the error, and a link leading outside the root is treated like a missing file.
  const auto resolved = std::filesystem::canonical(candidate, error);
  if (!error && is_inside(root_, resolved) && std::filesystem::is_regular_file(resolved, error)) {
    return file_reply(resolved, immutable);
  }
  if (immutable) {
    // A missing build chunk is a 404: answering it with the page would only turn it into a
    // confusing script error in the browser.
    return failure(404, text::kNotFound);
  }
  return file_reply(root_ / "index.html", false);
}

}  // namespace ostrel::service
