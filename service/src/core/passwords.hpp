#pragma once

// Argon2id password hashes in libsodium's self-describing string form.

#include <string>
#include <string_view>

#include "ostrel/result.hpp"

namespace ostrel::service {

// Interactive limits (64 MiB, 2 passes): the cost libsodium recommends for online sign-in, and
// one a two-core machine can afford for every sign-in attempt.
Result<std::string> hash_password(std::string_view password);
bool verify_password(std::string_view stored_hash, std::string_view password);

}  // namespace ostrel::service
