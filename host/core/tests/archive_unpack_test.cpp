/*
 * Runs unpack_tar_gz on archives built by the tar helpers and checks both what lands on disk and
 * which error message comes back. Each test starts from a fresh sandbox, with the unpack folder
 * two levels down so that a path climbing one or two levels still ends where the test can see it.
 * In the first two tests outside() then walks the sandbox for strays, so a refusal also has to
 * leave nothing behind there. The last test covers input of the wrong format and archives that
 * pass the limits on size or entry count.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <ostrel/host/archive_unpack.hpp>
#include "test_files.hpp"

#include "tar_builder.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using namespace ostrel::host::testing;

// A sandbox with the unpack folder inside it and a file beside it that escapes would reach.
class ArchiveUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_ = make_temp_dir("ostrel-unpack");
    ASSERT_FALSE(sandbox_.empty());
    into_ = sandbox_ / "deep" / "into";
    fs::create_directories(into_);
    std::ofstream(sandbox_ / "deep" / "outside.txt") << "untouched";
  }
  void TearDown() override { remove_temp_dir(sandbox_); }
  // Everything in the sandbox that is not inside the unpack folder.
  std::vector<fs::path> outside() const {
    // Walks the whole sandbox after an unpack and leaves out what SetUp itself put there, so an
    // empty result means that nothing was added beside the unpack folder.
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(sandbox_)) {
      const auto path = entry.path();
      // The slash added to the prefix matters: without it a sibling such as `deep/into-other`
      // would count as inside `deep/into` and go unnoticed.
      if (path == into_ || path.string().starts_with(into_.string() + "/")) continue;
      if (path == sandbox_ / "deep" || path == sandbox_ / "deep" / "outside.txt") continue;
      found.push_back(path);
    }
    return found;
  }

  fs::path sandbox_;
  fs::path into_;
};

TEST_F(ArchiveUnpackTest, UnpacksFoldersFilesAndLinksThatStayInside) {
  // The hard link comes after the file it names. The link `up` climbs and still stays inside: from
  // `ostrel/lib`, `../ostrel` leads to `ostrel/ostrel`.
  const auto archive = make_tar({
      folder("./"),
      folder("ostrel/"),
      file("ostrel/ostrel", "#!/bin/sh\n", 04777),  // set-id and world-write are dropped
      folder("ostrel/lib/"),
      file("ostrel/lib/libx.so.1", "library"),
      symlink("ostrel/lib/libx.so", "libx.so.1"),
      symlink("ostrel/lib/up", "../ostrel"),
      hardlink("ostrel/lib/copy", "ostrel/lib/libx.so.1"),
      file("./ostrel/./notes.txt", "dot segments are fine"),
  });
  auto unpacked = unpack_tar_gz(archive, into_);
  ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
  EXPECT_EQ(read_file(into_ / "ostrel" / "ostrel"), "#!/bin/sh\n");
  // Mode 04777 loses the set-id bit (04000) and the write bits of group and others (022), which
  // leaves 0755.
  EXPECT_EQ(fs::status(into_ / "ostrel" / "ostrel").permissions(), fs::perms(0755));
  EXPECT_EQ(read_file(into_ / "ostrel" / "lib" / "libx.so"), "library");
  EXPECT_EQ(fs::read_symlink(into_ / "ostrel" / "lib" / "libx.so"), "libx.so.1");
  EXPECT_EQ(read_file(into_ / "ostrel" / "lib" / "copy"), "library");
  // A count of 2 proves that `copy` shares its data with `libx.so.1`; a separate copy of the bytes
  // would have a count of 1.
  EXPECT_EQ(fs::hard_link_count(into_ / "ostrel" / "lib" / "copy"), 2U);
  EXPECT_EQ(read_file(into_ / "ostrel" / "notes.txt"), "dot segments are fine");
  EXPECT_TRUE(outside().empty());
}

TEST_F(ArchiveUnpackTest, RefusesEntriesThatReachOutside) {
  struct Case {
    const char* name;
    std::vector<TarEntry> entries;
    const char* reason;
  };
  // Each reason is a fragment to be found in the error message, so a case fails when the archive
  // is refused for a different cause. The link through another link is the subtle one: as text,
  // `here/../outside.txt` shortens to `outside.txt` inside the folder, but on disk `here` is the
  // folder itself, so its `..` is `deep` and the path reaches the planted file.
  const Case cases[] = {
      {"absolute path", {file((sandbox_ / "escaped.txt").string(), "x")}, "an absolute path"},
      {"`..` at the start", {file("../escaped.txt", "x")}, "contains `..`"},
      {"`..` in the middle", {folder("a/"), file("a/../../escaped.txt", "x")}, "contains `..`"},
      {"symlink to an absolute path", {symlink("link", "/etc/passwd")}, "pointing outside"},
      {"symlink climbing out",
       {folder("a/"), symlink("a/link", "../../outside.txt")},
       "pointing outside"},
      {"symlink escaping through another link",
       {symlink("here", "."), symlink("out", "here/../outside.txt")},
       "pointing outside"},
      {"writing through a link",
       {folder("real/"), symlink("alias", "real"), file("alias/x", "x")},
       "could not be unpacked"},
      {"hard link climbing out", {hardlink("link", "../outside.txt")}, "contains `..`"},
      {"hard link to an absolute path",
       {hardlink("link", (sandbox_ / "deep" / "outside.txt").string())},
       "an absolute path"},
      {"hard link to a file not in the package",
       {hardlink("link", "etc/passwd")},
       "not a file of the package"},
      {"character device",
       {{"null", TarEntry::Kind::char_device, {}, 0666}},
       "a device file, FIFO or socket"},
      {"fifo", {{"pipe", TarEntry::Kind::fifo, {}, 0644}}, "a device file, FIFO or socket"},
  };
  for (const auto& c : cases) {
    // A refused archive may have unpacked its first entries already, so each case starts with an
    // empty folder and can't collide with the one before.
    fs::remove_all(into_);
    fs::create_directories(into_);
    auto unpacked = unpack_tar_gz(make_tar(c.entries), into_);
    ASSERT_FALSE(unpacked.ok()) << c.name;
    EXPECT_NE(unpacked.error().message.find(c.reason), std::string::npos)
        << c.name << ": " << unpacked.error().message;
    // The streamed message is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(outside().empty()) << c.name << ": " << outside().front();
    EXPECT_EQ(read_file(sandbox_ / "deep" / "outside.txt"), "untouched") << c.name;
  }
}

TEST_F(ArchiveUnpackTest, RefusesWhatIsNotAGzipTarOrTooBig) {
  // The second argument turns compression off, which gives a proper tar without the gzip layer.
  auto plain = unpack_tar_gz(make_tar({file("a", "x")}, false), into_);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().message, "the update package is not a gzip-compressed tar archive");

  auto garbage = unpack_tar_gz("definitely not an archive", into_);
  ASSERT_FALSE(garbage.ok());
  EXPECT_TRUE(garbage.error().message.starts_with("the update package could not be unpacked"))
      << garbage.error().message;

  // A few zero bytes compress to almost nothing: the limit is on what comes out.
  auto bomb = unpack_tar_gz(make_tar({file("zeros", std::string(1 << 20, '\0'))}), into_,
                            UnpackLimits{1000, 10});
  // The file holds 1 << 20, or 1048576, bytes against a limit of 1000. The second limit of 10
  // entries is out of reach with one file, so the size has to be what stops it.
  ASSERT_FALSE(bomb.ok());
  EXPECT_NE(bomb.error().message.find("unpacks to more than 1000 bytes"), std::string::npos);

  // The files are empty, so it is the third entry that passes the limit of 2, not the amount of
  // data.
  auto many = unpack_tar_gz(make_tar({file("a", ""), file("b", ""), file("c", "")}), into_,
                            UnpackLimits{1000, 2});
  ASSERT_FALSE(many.ok());
  EXPECT_NE(many.error().message.find("more than 2 entries"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::host
