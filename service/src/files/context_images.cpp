/*
 * Recognises picture names and builds the paths the pictures are kept under. The two path builders
 * join their arguments as given, so the id and the name must have passed is_plain_id and
 * picture_content_type first.
 */
#include "files/context_images.hpp"

namespace ostrel::service {

namespace {

bool is_id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

bool is_plain_id(std::string_view text) {
  if (text.empty() || text.size() > 64) {
    return false;
  }
  for (char c : text) {
    if (!is_id_character(c)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string_view> picture_content_type(std::string_view name) {
  // Splits at the first dot, so logo-7.png gives png, while a.b.png gives the extension b.png and
  // is refused. A name starting with a dot fails on its empty stem, and upper-case extensions do
  // not match.
  const auto dot = name.find('.');
  if (dot == std::string_view::npos || !is_plain_id(name.substr(0, dot))) {
    return std::nullopt;
  }
  const std::string_view extension = name.substr(dot + 1);
  if (extension == "png") {
    return "image/png";
  }
  if (extension == "jpg") {
    return "image/jpeg";
  }
  if (extension == "webp") {
    return "image/webp";
  }
  return std::nullopt;
}

std::string organisation_picture_place(std::string_view organisation_id, std::string_view name) {
  return "organisation-pictures/" + std::string(organisation_id) + "/" + std::string(name);
}

std::string project_picture_place(std::string_view project_id, std::string_view name) {
  return "project-pictures/" + std::string(project_id) + "/" + std::string(name);
}

}  // namespace ostrel::service
