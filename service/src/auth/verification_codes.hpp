#pragma once

// Six-digit e-mail verification codes: sent by mail, kept only as a keyed hash, valid for 15
// minutes and once, dead after five wrong tries; a new code replaces the one before.

#include <chrono>
#include <string_view>

#include "auth/code_hasher.hpp"
#include "ostrel/result.hpp"
#include "storage/rows.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

class Outbox;

inline constexpr std::chrono::minutes kCodeLifetime{15};
inline constexpr int kCodeAllowedFailures = 5;

class VerificationCodes {
 public:
  VerificationCodes(Storage& storage, Outbox& outbox, const CodeHasher& hasher)
      : storage_(storage), outbox_(outbox), hasher_(hasher) {}

  Result<void> send(const User& user);
  // Accepted: the code is used up and the address marked verified.
  Result<CodeCheck> check(const User& user, std::string_view code);

 private:
  Storage& storage_;
  Outbox& outbox_;
  const CodeHasher& hasher_;
};

}  // namespace ostrel::service
