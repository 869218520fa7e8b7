/*
 * Decides whether a string may serve as a storage key, returning it unchanged or the first reason
 * against it. Whole-key checks on length and bytes come first, then a walk over the segments, and
 * last the choice between a known first segment and a bare identifier.
 */
#include "files/storage_keys.hpp"

#include <algorithm>

#include "core/random_ids.hpp"
#include "core/utf8.hpp"

namespace ostrel::service {

namespace {

bool is_bare_identifier_key(std::string_view key) {
  // The 2 stands for the dot and at least one extension character: with 21-character ids, accepted
  // keys are 23 to 38 bytes long.
  if (key.size() < kIdLength + 2 || key[kIdLength] != '.') {
    return false;
  }
  const std::string_view id = key.substr(0, kIdLength);
  const std::string_view extension = key.substr(kIdLength + 1);
  return extension.size() <= 16 && std::all_of(id.begin(), id.end(), is_id_character) &&
         std::all_of(extension.begin(), extension.end(), is_id_character);
}

}  // namespace

Result<std::string> check_storage_key(std::string_view key) {
  if (key.empty()) {
    return make_error("the key is empty");
  }
  if (key.size() > kMaxStorageKeyLength) {
    return make_error("the key is too long");
  }
  if (key.front() == '/') {
    return make_error("the key is an absolute path");
  }
  for (char c : key) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      return make_error("the key holds a control character");
    }
    if (c == '\\') {
      return make_error("the key holds a backslash");
    }
    if (c == '%') {
      return make_error("the key holds a percent-escape");
    }
  }
  if (!is_valid_utf8(key)) {
    return make_error("the key is not valid UTF-8");
  }
  std::size_t segments = 0;
  std::string_view first;
  std::string_view rest = key;
  for (;;) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // Catches "uploads//a" and also a trailing slash, since "uploads/" leaves an empty last
    // segment.
    if (segment.empty()) {
      return make_error("the key has an empty segment");
    }
    if (segment == "." || segment == "..") {
      return make_error("the key has a '.' or '..' segment");
    }
    if (segment.size() > 255) {
      return make_error("a key segment is too long");
    }
    if (segments++ == 0) {
      first = segment;
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest = rest.substr(slash + 1);
  }
  if (segments == 1) {
    if (is_bare_identifier_key(key)) {
      return std::string(key);
    }
    return make_error("the key has no known prefix");
  }
  // The whole first segment must match, so "uploadsx/a" is refused. A lone "uploads" never gets
  // here: it has one segment and fails the identifier check.
  if (std::find(kStorageKeyPrefixes.begin(), kStorageKeyPrefixes.end(), first) ==
      kStorageKeyPrefixes.end()) {
    return make_error("the key has no known prefix");
  }
  return std::string(key);
}

}  // namespace ostrel::service
