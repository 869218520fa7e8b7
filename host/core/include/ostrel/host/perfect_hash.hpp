#pragma once

// Hash-and-displace perfect hashing for the embedded file table. The packer builds the
// displacements once at build time; the host only evaluates them. Both sides use this one hash, so
// they cannot drift apart.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host {

// FNV-1a over the key with the seed folded into the start state, then a 64-bit finaliser:
// plain FNV-1a spreads its low bits poorly, and the table takes the hash modulo a small count.
constexpr std::uint64_t asset_path_hash(std::uint32_t seed, std::string_view key) {
  std::uint64_t h =
      0xcbf29ce484222325ULL ^ (static_cast<std::uint64_t>(seed) * 0x9e3779b97f4a7c15ULL);
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// The one slot `key` can be in when it is in the table at all; the caller compares the key
// stored there. A negative displacement names the slot directly (-1 is slot 0); any other value
// is the seed of a second hash.
constexpr std::optional<std::size_t> perfect_hash_slot(std::span<const std::int32_t> displacements,
                                                       std::string_view key) {
  const std::size_t n = displacements.size();
  if (n == 0) {
    return std::nullopt;
  }
  const std::int32_t d = displacements[asset_path_hash(0, key) % n];
  if (d < 0) {
    const auto slot = static_cast<std::size_t>(-static_cast<std::int64_t>(d) - 1);
    return slot < n ? std::optional<std::size_t>(slot) : std::nullopt;
  }
  return static_cast<std::size_t>(asset_path_hash(static_cast<std::uint32_t>(d), key) % n);
}

struct PerfectHash {
  std::vector<std::int32_t> displacements;  // one per bucket; as many buckets as keys
  std::vector<std::size_t> slot_of_key;     // slot_of_key[i] is where keys[i] lives
};

// Fails on duplicate keys, or when no displacement separates a bucket (not seen in practice).
Result<PerfectHash> build_perfect_hash(std::span<const std::string> keys);

}  // namespace ostrel::host
