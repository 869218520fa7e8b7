#pragma once

// MIME types by file extension, shared by the host's embedded client and the service's files,
// so both programs serve a file with the same type.

#include <array>
#include <string_view>
#include <utility>

namespace ostrel {

namespace mime_detail {

using Entry = std::pair<std::string_view, std::string_view>;

inline constexpr std::array<Entry, 44> kByExtension = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"xml", "application/xml"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    // PDF character maps: binary, read by the viewer with fetch().
    {"bcmap", "application/octet-stream"},
    {"zip", "application/zip"},
    // dotLottie animations are zip archives; Lottie JSON animations are plain .json.
    {"lottie", "application/zip"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ifc", "application/x-step"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"doc", "application/msword"},
    {"xls", "application/vnd.ms-excel"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"eml", "message/rfc822"},
    {"md", "text/markdown"},
    {"ics", "text/calendar"},
}};

inline bool same_extension(std::string_view known, std::string_view given) {
  if (known.size() != given.size()) return false;
  for (std::size_t i = 0; i < known.size(); ++i) {
    char c = given[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != known[i]) return false;
  }
  return true;
}

}  // namespace mime_detail

// The MIME type for a file path or name, by its extension (case-insensitive);
// "application/octet-stream" when there is none or it is unknown.
inline std::string_view mime_type_for_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
  const std::string_view extension = name.substr(dot + 1);
  for (const auto& [known, mime] : mime_detail::kByExtension) {
    if (mime_detail::same_extension(known, extension)) return mime;
  }
  return "application/octet-stream";
}

// Types whose bodies are text, which a server labels with their character set.
inline bool is_text_mime(std::string_view mime) { return mime.starts_with("text/"); }

}  // namespace ostrel
