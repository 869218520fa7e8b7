#pragma once

// Percent-decoding of request paths. Each path segment is decoded exactly once, after the path
// has been split on '/', so an encoded "%2F" stays inside its segment.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::service {

// Nothing for a malformed escape ("%", "%4", "%zz").
std::optional<std::string> percent_decode(std::string_view text);

// "/api/files/x%2Fy" -> {"api", "files", "x/y"}; nothing for a path that does not start with
// '/' or holds a malformed escape. "/" gives no segments; a trailing '/' gives an empty last one.
std::optional<std::vector<std::string>> decoded_path_segments(std::string_view raw_path);

// Percent-encodes every byte outside the unreserved set (RFC 3986).
std::string percent_encode(std::string_view text);

}  // namespace ostrel::service
