/*
 * Checks minisign signatures with libsodium. The parsers turn Base64 text into fixed-size structs;
 * verify_minisign then compares key ids, checks the signature over the message, and checks a
 * second one over the first signature plus the trusted comment. The overload taking text chains
 * these steps, stops at the first failure and gives its errors a common prefix. Parsing alone
 * proves nothing, so a trusted comment may be relied on only after verification has succeeded.
 */
#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <ostrel/host/minisign.hpp>

namespace ostrel::host {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// The names differ only in case: "Ed" signs the message itself, "ED" its 64-byte BLAKE2b hash.
// Public keys carry "Ed" for both.
constexpr std::string_view kLegacyAlgorithm = "Ed";
constexpr std::string_view kPrehashedAlgorithm = "ED";

// Strict standard Base64; `ignore` lists characters skipped between the symbols.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text,
                                                       const char* ignore = nullptr) {
  // Repeated calls are harmless: libsodium returns 1 once it is initialised, so only a negative
  // result is a failure.
  if (sodium_init() < 0) return std::nullopt;
  // An upper bound, trimmed to the real length below. A 56-character key line gets 45 bytes of
  // room for its 42; the extra 3 cover an incomplete last group.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at the first foreign character and still reports
  // success, so comparing that pointer with the end of the text is what refuses trailing
  // characters.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), ignore, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string hex_id(const std::array<std::uint8_t, 8>& id) {
  // minisign prints the id as a little-endian 64-bit number.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first: the bytes 01 02 03 04 05 06 07 08 print as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out.push_back(kHex[*it >> 4]);
    out.push_back(kHex[*it & 0x0f]);
  }
  return out;
}

// The returned views point into the given text, which must outlive them. A final newline adds no
// empty line: "a\nb\n" gives two lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return lines;
}

Result<MinisignPublicKey> public_key_from_line(std::string_view line) {
  auto bytes = base64_decode(line);
  // The layout is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. The size is tested
  // first, so the fixed offsets used below stay in range.
  if (!bytes || bytes->size() != 2 + 8 + 32 ||
      std::string_view(reinterpret_cast<const char*>(bytes->data()), 2) != kLegacyAlgorithm) {
    return make_error("the update public key is not a minisign public key");
  }
  MinisignPublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Error verification_failed(const std::string& reason) {
  return make_error("signature verification failed: " + reason);
}

}  // namespace

std::string MinisignPublicKey::key_id_text() const { return hex_id(key_id); }
std::string MinisignSignature::key_id_text() const { return hex_id(key_id); }

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  // The key line on its own: "RW" is how the Base64 of the algorithm name `Ed` begins.
  if (text.starts_with("RW") && text.find('\n') == std::string_view::npos) {
    return public_key_from_line(text);
  }
  // Second accepted form: the whole key file wrapped in Base64, possibly broken over lines. The
  // key line inside is Base64 again, hence the second decoding in public_key_from_line. `decoded`
  // must stay alive while the lines are used.
  auto decoded = base64_decode(text, "\r\n");
  if (!decoded) return make_error("the update public key is not valid Base64");
  const std::string_view file(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  const auto lines = lines_of(file);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return make_error("the update public key is not a minisign public key");
  }
  return public_key_from_line(lines[1]);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view base64_text) {
  auto decoded = base64_decode(base64_text, " \r\n\t");
  if (!decoded) return make_error("the signature is not valid Base64");
  const std::string_view file(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  const auto lines = lines_of(file);
  // The file has four lines: untrusted comment, signature, trusted comment, global signature.
  // Further lines may only be empty. The min keeps the start iterator within the vector for
  // shorter files, which the size test below then refuses.
  const bool trailing_only =
      std::all_of(lines.begin() + std::min<std::size_t>(lines.size(), 4), lines.end(),
                  [](std::string_view line) { return line.empty(); });
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix) || !trailing_only) {
    return make_error("the signature is not a minisign signature file");
  }
  auto signature_bytes = base64_decode(lines[1]);
  // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
  if (!signature_bytes || signature_bytes->size() != 2 + 8 + 64) {
    return make_error("the signature line of the signature file is malformed");
  }
  const std::string_view algorithm(reinterpret_cast<const char*>(signature_bytes->data()), 2);
  MinisignSignature signature;
  if (algorithm == kPrehashedAlgorithm) {
    signature.prehashed = true;
  } else if (algorithm != kLegacyAlgorithm) {
    return make_error("the signature uses an unknown algorithm");
  }
  std::copy_n(signature_bytes->begin() + 2, 8, signature.key_id.begin());
  std::copy_n(signature_bytes->begin() + 10, 64, signature.signature.begin());
  // The prefix is cut off because the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = base64_decode(lines[3]);
  // The exact size also guards the copy below, whose target is sized for one signature.
  if (!global || global->size() != 64) {
    return make_error("the global signature of the signature file is malformed");
  }
  std::copy(global->begin(), global->end(), signature.global_signature.begin());
  return signature;
}

Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view message) {
  if (sodium_init() < 0) return make_error("libsodium could not be initialised");
  // This comparison gives an early and clearer error for the wrong key; the proof lies in the two
  // signature checks below.
  if (signature.key_id != key.key_id) {
    return make_error("the package was signed with key " + signature.key_id_text() +
                      ", but this build trusts key " + key.key_id_text());
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  const unsigned char* signed_bytes = bytes;
  unsigned long long signed_length = message.size();
  // In prehashed mode the signature was made over the digest, so pointer and length are both
  // switched to it. Otherwise they still describe the full message.
  if (signature.prehashed) {
    static_assert(crypto_generichash_BYTES_MAX == 64);
    if (crypto_generichash(digest.data(), digest.size(), bytes, message.size(), nullptr, 0) != 0) {
      return make_error("the package could not be hashed");
    }
    signed_bytes = digest.data();
    signed_length = digest.size();
  }
  if (crypto_sign_verify_detached(signature.signature.data(), signed_bytes, signed_length,
                                  key.key.data()) != 0) {
    return make_error("the signature does not match the package");
  }
  // The global signature covers the signature and the trusted comment together.
  std::vector<unsigned char> global_message(signature.signature.begin(), signature.signature.end());
  // The order is part of the format: the 64 signature bytes, then the comment with nothing
  // between. A 10-byte comment gives a 74-byte message.
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    return make_error("the trusted comment does not match its signature");
  }
  return {};
}

Result<void> verify_minisign(std::string_view public_key_text, std::string_view signature_base64,
                             std::string_view message) {
  auto key = parse_minisign_public_key(public_key_text);
  if (!key) return verification_failed(key.error().message);
  auto signature = parse_minisign_signature(signature_base64);
  if (!signature) return verification_failed(signature.error().message);
  // Passing the parsed structs selects the overload above, so this call does not recurse.
  if (auto verified = verify_minisign(*key, *signature, message); !verified) {
    return verification_failed(verified.error().message);
  }
  return {};
}

}  // namespace ostrel::host
