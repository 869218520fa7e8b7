#pragma once

// Digests of secrets that are stored in place of the secrets themselves.

#include <string>
#include <string_view>

namespace ostrel::service {

// SHA-256 as lower-case hex: for random tokens of 256 bits, which no one can guess from it.
std::string sha256_hex(std::string_view text);

}  // namespace ostrel::service
