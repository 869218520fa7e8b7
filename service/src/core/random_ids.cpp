/*
 * Makes ids, tokens, codes and passwords from libsodium's random generator. random_id and
 * random_token wipe their raw bytes once these are encoded, and random_password extends an id with
 * characters of fixed kinds.
 */
#include "core/random_ids.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace ostrel::service {

std::string random_id(std::size_t length) {
  std::vector<unsigned char> bytes(length);
  randombytes_buf(bytes.data(), bytes.size());
  std::string id;
  id.reserve(length);
  for (unsigned char byte : bytes) {
    // The mask keeps an index from 0 to 63, always inside the alphabet: byte 0x41 becomes 1 and
    // picks B.
    id.push_back(kIdAlphabet[byte & 0x3f]);
  }
  sodium_memzero(bytes.data(), bytes.size());
  return id;
}

std::string random_token() {
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)> text{};
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(bytes.data(), bytes.size());
  return std::string(text.data());
}

bool is_random_token(std::string_view text) {
  // 256 bits at six per character round up to 43. Only the form is checked here, so a text that
  // passes need not be a token that was ever issued.
  if (text.size() != 43) {
    return false;
  }
  for (char c : text) {
    if (!is_id_character(c)) {
      return false;
    }
  }
  return true;
}

std::string random_code() {
  char digits[8];
  // randombytes_uniform avoids the bias of a plain modulo, and the padding keeps leading zeros: 42
  // becomes 000042.
  std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
  return digits;
}

namespace {

char random_from(std::string_view characters) {
  // The set must not be empty, since there would be no valid index to draw.
  return characters[randombytes_uniform(static_cast<std::uint32_t>(characters.size()))];
}

}  // namespace

std::string random_password() {
  // The sign-in form asks for an upper-case letter, a lower-case letter, a digit and a
  // character that is neither; the random part alone would miss one of those half the time.
  std::string password = random_id(16);
  // These four characters bring the length to 20 and cover every required kind, whatever random_id
  // drew.
  password.push_back('-');
  password.push_back(random_from("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  password.push_back(random_from("abcdefghijklmnopqrstuvwxyz"));
  password.push_back(random_from("0123456789"));
  return password;
}

bool is_id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace ostrel::service
