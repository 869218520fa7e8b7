#pragma once

// File names as users give them, made safe to keep and to send back in headers.

#include <string>
#include <string_view>

namespace ostrel::service {

// The name to keep for an upload: only its last path component, control characters removed,
// invalid UTF-8 replaced, at most 255 bytes; `fallback` when nothing is left.
std::string clean_file_name(std::string_view name, std::string_view fallback);

// `inline` or `attachment` with the name as an ASCII fallback (filename="...") and as UTF-8
// (filename*=UTF-8''..., RFC 6266 / RFC 5987). Nothing in the name can end the header.
std::string content_disposition(std::string_view disposition, std::string_view file_name);

}  // namespace ostrel::service
