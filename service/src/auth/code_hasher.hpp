#pragma once

// Verification codes have only a million values, so a plain digest of one would give the code
// away to anyone holding a copy of the database. They are hashed with a secret key that lives in
// the data directory beside the database (made at first start, readable by the service only).

#include <sodium.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "ostrel/result.hpp"

namespace ostrel::service {

class CodeHasher {
 public:
  using Key = std::array<unsigned char, crypto_generichash_KEYBYTES>;

  // Reads the key file, or makes it (mode 0600) when it does not exist yet.
  static Result<CodeHasher> open(const std::filesystem::path& key_file);
  explicit CodeHasher(const Key& key) : key_(key) {}
  CodeHasher(const CodeHasher&) = default;
  CodeHasher& operator=(const CodeHasher&) = default;
  ~CodeHasher() { sodium_memzero(key_.data(), key_.size()); }

  // The keyed hash of a code, bound to the user it was sent to, as hex.
  std::string hash(std::string_view user_id, std::string_view code) const;

 private:
  Key key_;
};

}  // namespace ostrel::service
