#pragma once

// Percent-decoding of request paths. Each path segment is decoded exactly once, after the path
// has been split on '/', so an encoded "%2F" stays inside its segment.

#include <functional>
#include <map>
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

// The fields of an application/x-www-form-urlencoded body ('+' is a space); nothing when an
// escape is malformed.
std::optional<std::multimap<std::string, std::string, std::less<>>> parse_form_fields(
    std::string_view body);

// `path` (a path with an optional query and fragment) with name=value added to its query,
// before any fragment. Both are percent-encoded.
std::string with_query_parameter(std::string_view path, std::string_view name,
                                 std::string_view value);

}  // namespace ostrel::service
