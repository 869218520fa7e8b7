#pragma once

// Content types by file extension, for the client build and for uploads sent without a type.

#include <string>
#include <string_view>

namespace ostrel::service {

// "application/octet-stream" for unknown extensions.
std::string content_type_for_name(std::string_view file_name);

// A well-formed "type/subtype" with optional "; name=value" parameters and nothing that could
// end a header line; the value lower-cased, or "" when it is not well-formed.
std::string normalised_content_type(std::string_view value);

}  // namespace ostrel::service
