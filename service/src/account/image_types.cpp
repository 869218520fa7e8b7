/*
 * Tests the leading bytes against three signatures in turn; input too short for a signature does
 * not match it.
 */
#include "account/image_types.hpp"

namespace ostrel::service {

std::optional<ImageType> profile_image_type(std::string_view head) {
  using namespace std::string_view_literals;
  if (head.substr(0, 8) == "\x89PNG\r\n\x1a\n"sv) {
    return ImageType{"image/png", "png"};
  }
  if (head.size() >= 3 && head.substr(0, 3) == "\xff\xd8\xff"sv) {
    return ImageType{"image/jpeg", "jpg"};
  }
  // The size test must come first: substr(8, 4) throws on fewer than 8 bytes.
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP") {
    return ImageType{"image/webp", "webp"};
  }
  return std::nullopt;
}

}  // namespace ostrel::service
