#pragma once

// Picture formats recognised by their first bytes, never by the name or type a client claims.

#include <optional>
#include <string_view>

namespace ostrel::service {

struct ImageType {
  std::string_view content_type;
  std::string_view extension;
};

// PNG, JPEG or WebP; nothing for anything else. Looks at the first 12 bytes at most.
std::optional<ImageType> profile_image_type(std::string_view head);

}  // namespace ostrel::service
