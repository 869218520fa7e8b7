/*
 * Picks a content type from the last extension in a path, using a fixed table and never opening
 * the file. Whatever the table does not hold is served as application/octet-stream.
 */
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <ostrel/host/mime_types.hpp>

namespace ostrel::host {
namespace {

using namespace std::string_view_literals;

// Keys must be lower case and without the dot, because only the path's extension is lowered before
// comparing. The size has to grow with each added row, or the table does not compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kByExtension = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"xml", "application/xml"},
    {"pdf", "application/pdf"},
    // PDF character maps: binary, read by the viewer with fetch().
    {"bcmap", "application/octet-stream"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    // dotLottie animations are zip archives; Lottie JSON animations are plain .json.
    {"lottie", "application/zip"},
    {"mp3", "audio/mpeg"},
    {"ifc", "application/octet-stream"},
    {"zip", "application/zip"},
}};

}  // namespace

std::string_view mime_type_for_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // Directories are cut off first so that their dots do not count: "v1.2/readme" has no extension.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) {
    return "application/octet-stream";
  }
  // Only the part after the last dot counts: "app.min.JS" gives "js" and so text/javascript, while
  // "a.tar.gz" gives "gz", which is not listed.
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    // Lowers ASCII letters only, so the result does not depend on the locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  for (const auto& [ext, mime] : kByExtension) {
    if (ext == extension) {
      return mime;
    }
  }
  return "application/octet-stream";
}

}  // namespace ostrel::host
