#pragma once

// Identifiers, session tokens and passwords drawn from libsodium's CSPRNG.

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::service {

// The URL-safe 64-character alphabet; the low six bits of each random byte pick a character,
// so every character is equally likely.
inline constexpr std::string_view kIdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
inline constexpr std::size_t kIdLength = 21;

std::string random_id(std::size_t length = kIdLength);

// 256 random bits, base64url without padding (43 characters).
std::string random_token();
// Has the text the form random_token() makes? Checked before a token from outside is looked up.
bool is_random_token(std::string_view text);

// Six decimal digits, each equally likely: the codes people type from an e-mail.
std::string random_code();

// A password for generated accounts: 16 characters of the id alphabet (96 bits) followed by
// `-`, an upper-case letter, a lower-case letter and a digit, so it meets the password rule.
std::string random_password();

bool is_id_character(char c);

}  // namespace ostrel::service
