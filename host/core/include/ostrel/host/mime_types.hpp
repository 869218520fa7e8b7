#pragma once

#include <ostrel/mime_types.hpp>

namespace ostrel::host {

// The MIME type served for a file, chosen from its extension (case-insensitive);
// "application/octet-stream" for anything unknown.
using ostrel::mime_type_for_path;

}  // namespace ostrel::host
