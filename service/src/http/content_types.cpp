/*
 * Picks a content type from a file name, and checks and lower-cases one supplied as text. The
 * check consumes a shrinking view token by token, and any departure from the expected shape gives
 * an empty string.
 */
#include "http/content_types.hpp"

#include <ostrel/mime_types.hpp>

#include <array>
#include <utility>

namespace ostrel::service {

namespace {

// Changes ASCII letters only, whatever the locale.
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

std::string content_type_for_name(std::string_view file_name) {
  const std::string_view type = mime_type_for_path(file_name);
  if (is_text_mime(type)) return std::string(type) + "; charset=utf-8";
  return std::string(type);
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
  // For "text/plain; charset=UTF-8" one pass takes the semicolon, "charset", the equals sign and
  // "UTF-8". A trailing space or semicolon is refused, as are quoted values, because a quote is
  // not a token character.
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
  // Parameter values are lower-cased too, so "charset=UTF-8" comes back as "charset=utf-8".
  for (char c : value) {
    out.push_back(lower(c));
  }
  return out;
}

}  // namespace ostrel::service
