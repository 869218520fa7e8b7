/*
 * Finds an embedded asset's entry by path through a perfect hash.
 */
#include <ostrel/host/embedded_assets.hpp>
#include <ostrel/host/perfect_hash.hpp>

namespace ostrel::host {

std::optional<EmbeddedEntry> EmbeddedTable::find(std::string_view path) const {
  if (displacements_.size() != slots_.size()) {
    return std::nullopt;
  }
  const auto slot = perfect_hash_slot(displacements_, path);
  if (!slot) {
    return std::nullopt;
  }
  const EmbeddedSlot& s = slots_[*slot];
  // An unknown path can still hash to a slot, so the stored path decides.
  if (s.path != path) {
    return std::nullopt;
  }
  return EmbeddedEntry{s.offset, s.size, s.original_size, s.mime};
}

}  // namespace ostrel::host
