/*
 * Gives n distinct strings the slots 0 to n-1, each slot taken exactly once. Seed 0 of
 * asset_path_hash spreads the keys over n buckets, and each bucket that has keys gets one
 * displacement: a positive seed that rehashes its keys into free slots, or a negative number that
 * names a slot outright. Lone keys come last and fill the gaps that the seeded buckets leave.
 */
#include <algorithm>
#include <limits>
#include <numeric>

#include <ostrel/host/perfect_hash.hpp>

namespace ostrel::host {

Result<PerfectHash> build_perfect_hash(std::span<const std::string> keys) {
  const std::size_t n = keys.size();
  // The lowest displacement is -n, for the last slot, so n has to fit a signed 32-bit value.
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return make_error("too many keys for the perfect hash");
  }
  {
    // Equal keys collide under every seed, so without this test their bucket would run through all
    // the seeds and fail.
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    if (const auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end()) {
      return make_error("duplicate key in the perfect hash: " + std::string(*dup));
    }
  }

  PerfectHash result;
  result.displacements.assign(n, 0);
  result.slot_of_key.assign(n, 0);
  if (n == 0) {
    return result;
  }

  std::vector<std::vector<std::size_t>> buckets(n);
  for (std::size_t i = 0; i < n; ++i) {
    buckets[asset_path_hash(0, keys[i]) % n].push_back(i);
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Placing the crowded buckets while the table is still empty is what makes a displacement easy
  // to find for each of them.
  std::stable_sort(order.begin(), order.end(), [&buckets](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  std::vector<bool> used(n, false);
  std::vector<std::size_t> slots;
  std::size_t next_free = 0;
  constexpr std::uint32_t kMaxSeed = 1U << 24;
  for (const std::size_t b : order) {
    const std::vector<std::size_t>& bucket = buckets[b];
    if (bucket.empty()) {
      break;  // sorted by size: the rest are empty too
    }
    if (bucket.size() == 1) {
      while (used[next_free]) {
        ++next_free;
      }
      used[next_free] = true;
      result.slot_of_key[bucket.front()] = next_free;
      // Slot 0 is stored as -1 and slot 4 as -5. The extra 1 keeps slot 0 apart from the 0 left in
      // empty buckets.
      result.displacements[b] = -static_cast<std::int32_t>(next_free) - 1;
      continue;
    }
    bool placed = false;
    for (std::uint32_t seed = 1; seed < kMaxSeed && !placed; ++seed) {
      slots.clear();
      for (const std::size_t key : bucket) {
        const std::size_t slot = asset_path_hash(seed, keys[key]) % n;
        // The second test catches two keys of this bucket landing together. Nothing is marked in
        // used until the whole bucket fits, so a failed seed leaves nothing to undo.
        if (used[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
          break;
        }
        slots.push_back(slot);
      }
      if (slots.size() != bucket.size()) {
        continue;
      }
      for (std::size_t k = 0; k < bucket.size(); ++k) {
        used[slots[k]] = true;
        result.slot_of_key[bucket[k]] = slots[k];
      }
      result.displacements[b] = static_cast<std::int32_t>(seed);
      placed = true;
    }
    if (!placed) {
      return make_error("no displacement separates a bucket of the perfect hash");
    }
  }
  return result;
}

}  // namespace ostrel::host
