#pragma once

#include <string_view>

namespace ostrel::host {

// The MIME type served for a file, chosen from its extension (case-insensitive);
// "application/octet-stream" for anything unknown.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace ostrel::host
