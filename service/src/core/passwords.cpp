/*
 * Hashes and checks passwords with libsodium's Argon2id. Each hash string carries its own random
 * salt and cost settings, so the same password hashes differently each time and must be checked
 * with verify_password, not by comparing strings.
 */
#include "core/passwords.hpp"

#include <sodium.h>

#include <array>

namespace ostrel::service {

Result<std::string> hash_password(std::string_view password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return make_error("password hashing ran out of memory");
  }
  return std::string(out.data());
}

bool verify_password(std::string_view stored_hash, std::string_view password) {
  // The verify call expects a terminated string, which the view does not guarantee.
  const std::string hash(stored_hash);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace ostrel::service
