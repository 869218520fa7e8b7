/*
 * Turns file names given by users into names to store and into a Content-Disposition header value.
 * Both functions walk the name one UTF-8 sequence at a time, so a multi-byte character is handled
 * whole, and an invalid byte moves the walk on by one.
 */
#include "files/content_disposition.hpp"

#include "core/utf8.hpp"

namespace ostrel::service {

namespace {

bool is_attr_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string clean_file_name(std::string_view name, std::string_view fallback) {
  const auto last_separator = name.find_last_of("/\\");
  if (last_separator != std::string_view::npos) {
    name = name.substr(last_separator + 1);
  }
  std::string cleaned;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = utf8_sequence_length(name, i);
    if (length == 0) {
      cleaned.push_back('_');
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(name[i]);
    if (length > 1 || (byte >= 0x20 && byte != 0x7f)) {
      // Stops before a character that would pass 255 bytes instead of splitting it: with 254 bytes
      // kept, a two-byte letter ends the loop.
      if (cleaned.size() + length > 255) {
        break;
      }
      cleaned.append(name.substr(i, length));
    }
    i += length;
  }
  // Trimming comes after the cleaning, so a name made of spaces and control characters also ends
  // as the fallback.
  const auto first = cleaned.find_first_not_of(' ');
  const auto last = cleaned.find_last_not_of(' ');
  if (first == std::string::npos) {
    return std::string(fallback);
  }
  return cleaned.substr(first, last - first + 1);
}

// Builds both forms in one pass. For é.txt the bytes C3 A9 give _.txt in the plain form and
// %C3%A9.txt in the encoded one, and a literal % is encoded as %25. Invalid bytes and control
// characters are left out of both.
std::string content_disposition(std::string_view disposition, std::string_view file_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string ascii;
  std::string encoded;
  for (std::size_t i = 0; i < file_name.size();) {
    const std::size_t length = utf8_sequence_length(file_name, i);
    const std::size_t step = length == 0 ? 1 : length;
    const auto byte = static_cast<unsigned char>(file_name[i]);
    if (length == 1 && byte >= 0x20 && byte < 0x7f) {
      ascii.push_back(byte == '"' || byte == '\\' ? '_' : static_cast<char>(byte));
    } else if (length > 1) {
      ascii.push_back('_');
    }
    if (length > 0 && !(length == 1 && (byte < 0x20 || byte == 0x7f))) {
      for (std::size_t k = 0; k < step; ++k) {
        const auto part = static_cast<unsigned char>(file_name[i + k]);
        if (is_attr_char(part)) {
          encoded.push_back(static_cast<char>(part));
        } else {
          encoded.push_back('%');
          encoded.push_back(kHex[part >> 4]);
          encoded.push_back(kHex[part & 0x0f]);
        }
      }
    }
    i += step;
  }
  // The same characters feed both forms, so they are empty together and one test covers both.
  if (ascii.empty()) {
    ascii = "download";
    encoded = "download";
  }
  return std::string(disposition) + "; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace ostrel::service
