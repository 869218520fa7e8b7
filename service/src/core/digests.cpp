/*
 * Hashes text with SHA-256, unsalted, so equal texts give equal digests of 64 hex characters.
 */
#include "core/digests.hpp"

#include <sodium.h>

#include <array>

namespace ostrel::service {

std::string sha256_hex(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  // The extra char holds the terminating null that sodium_bin2hex writes.
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data());
}

}  // namespace ostrel::service
