/*
 * Measures UTF-8 sequences by their lead byte and the continuation bytes after it. is_valid_utf8
 * hops from one sequence to the next and stops at the first zero length; empty text passes.
 */
#include "core/utf8.hpp"

namespace ostrel::service {

std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  // The index must be below text.size(), as it is not checked here.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
  } else {
    // Continuation bytes cannot lead a sequence, 0xc0 and 0xc1 would only start overlong forms,
    // and 0xf5 upwards lies beyond U+10FFFF.
    return 0;
  }
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
      return 0;
    }
  }
  return length;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace ostrel::service
