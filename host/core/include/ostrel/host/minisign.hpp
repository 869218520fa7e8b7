#pragma once

// minisign signatures (Ed25519 through libsodium): the public key an update must be signed
// with, the signature file published with a package, and the check of one against the other.
//
// Both signature algorithms are accepted: the legacy one (`Ed`, the package's bytes signed as
// they are) and the prehashed one (`ED`, their BLAKE2b-512 hash signed). The trusted comment is
// covered by its own global signature, which is checked as well.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <ostrel/result.hpp>

namespace ostrel::host {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};

  // The key id as minisign prints it (16 upper-case hex digits).
  std::string key_id_text() const;
};

struct MinisignSignature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};

  std::string key_id_text() const;
};

// Reads the Base64 of a public key file's two lines (the form the configuration holds), or the
// key line alone (`RW...`).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// Reads the Base64 of a whole signature file (untrusted comment, signature, trusted comment,
// global signature).
Result<MinisignSignature> parse_minisign_signature(std::string_view base64_text);

// Checks that `message` was signed by `key` and that the trusted comment is the signed one.
Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view message);

// The three steps in one: every failure reads "signature verification failed: " and the reason.
Result<void> verify_minisign(std::string_view public_key_text, std::string_view signature_base64,
                             std::string_view message);

}  // namespace ostrel::host
