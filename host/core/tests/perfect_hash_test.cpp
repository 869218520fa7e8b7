#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <ostrel/host/embedded_assets.hpp>
#include <ostrel/host/perfect_hash.hpp>

namespace ostrel::host {
namespace {

// Paths shaped like a real client build: many near-identical names differing in a few
// characters, which is where a weak hash collides.
std::vector<std::string> client_like_paths(std::size_t count) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    paths.push_back("/_app/immutable/chunks/" + std::to_string(i) + "." +
                    std::to_string((i * 2654435761U) % 100000) + ".js");
  }
  paths.push_back("/index.html");
  paths.push_back("/");
  paths.push_back("");
  return paths;
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndLookupFindsIt) {
  for (const std::size_t count :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{3000}}) {
    const std::vector<std::string> keys = client_like_paths(count);
    auto hash = build_perfect_hash(keys);
    ASSERT_TRUE(hash.ok()) << hash.error().message;
    ASSERT_EQ(hash->displacements.size(), keys.size());
    std::set<std::size_t> slots(hash->slot_of_key.begin(), hash->slot_of_key.end());
    EXPECT_EQ(slots.size(), keys.size()) << "two keys share a slot";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(perfect_hash_slot(hash->displacements, keys[i]), hash->slot_of_key[i]) << keys[i];
    }
  }
}

TEST(PerfectHash, RefusesDuplicateKeys) {
  const std::vector<std::string> keys = {"/a", "/b", "/a"};
  EXPECT_FALSE(build_perfect_hash(keys).ok());
}

TEST(PerfectHash, EmptyTableFindsNothing) {
  auto hash = build_perfect_hash({});
  ASSERT_TRUE(hash.ok());
  EXPECT_FALSE(perfect_hash_slot(hash->displacements, "/index.html").has_value());
  const EmbeddedTable empty({}, {}, nullptr, 0);
  EXPECT_FALSE(empty.find("/index.html").has_value());
  EXPECT_EQ(empty.file_count(), 0U);
}

}  // namespace
}  // namespace ostrel::host
