#include "http/content_types.hpp"

#include <array>
#include <utility>

namespace ostrel::service {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kByExtension = {{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},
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
    {"zip", "application/zip"},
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
    {"eml", "message/rfc822"},
}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return true;
  }
  return std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
}

// Consumes one token; false when there is none.
bool take_token(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && is_token_char(text[n])) {
    ++n;
  }
  text.remove_prefix(n);
  return n > 0;
}

void skip_spaces(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
}

}  // namespace

std::string_view content_type_for_name(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || file_name.find('/', dot) != std::string_view::npos) {
    return "application/octet-stream";
  }
  std::string extension;
  for (char c : file_name.substr(dot + 1)) {
    extension.push_back(lower(c));
  }
  for (const auto& [known, type] : kByExtension) {
    if (known == extension) {
      return type;
    }
  }
  return "application/octet-stream";
}

std::string normalised_content_type(std::string_view value) {
  if (value.empty() || value.size() > 200) {
    return {};
  }
  std::string_view rest = value;
  if (!take_token(rest) || rest.empty() || rest.front() != '/') {
    return {};
  }
  rest.remove_prefix(1);
  if (!take_token(rest)) {
    return {};
  }
  while (!rest.empty()) {
    skip_spaces(rest);
    if (rest.empty() || rest.front() != ';') {
      return {};
    }
    rest.remove_prefix(1);
    skip_spaces(rest);
    if (!take_token(rest) || rest.empty() || rest.front() != '=') {
      return {};
    }
    rest.remove_prefix(1);
    if (!take_token(rest)) {
      return {};
    }
  }
  std::string out;
  for (char c : value) {
    out.push_back(lower(c));
  }
  return out;
}

}  // namespace ostrel::service
