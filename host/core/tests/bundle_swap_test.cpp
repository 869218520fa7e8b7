/*
 * Checks the replacement of an installed application folder by a new one, and the way back when a
 * step fails. The swap is a chain of renames: the old folder goes aside, the new one takes its
 * place, and if that second move fails the old one returns. FailingMover refuses chosen moves by
 * number to stop the chain at a given point, and the version text inside each folder shows which
 * one ended up where. The later tests run the administrator's variant, with harmless commands in
 * the place of the prompt.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <ostrel/host/bundle_swap.hpp>
#include "test_files.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using namespace ostrel::host::testing;

// Renames like the real mover, but fails the move with the given number (1-based).
class FailingMover final : public FolderMover {
 public:
  explicit FailingMover(std::vector<int> failing) : failing_(std::move(failing)) {}
  // A refused move is counted too but touches nothing on disk. With {2} refused, the undo is
  // therefore move 3 and goes through to the real mover.
  Result<void> move(const fs::path& from, const fs::path& to) override {
    ++moves_;
    if (std::find(failing_.begin(), failing_.end(), moves_) != failing_.end()) {
      return make_error("move " + std::to_string(moves_) + " refused");
    }
    return real_.move(from, to);
  }

 private:
  std::vector<int> failing_;
  // The count runs for the life of the mover, so each test needs a new one.
  int moves_ = 0;
  RenameMover real_;
};

// An installed folder (version 1), a replacement (version 2) and a staging folder beside them.
class BundleSwapTest : public ::testing::Test {
 protected:
  // Leaves `app` with version 1 and `new` with version 2. The folder `staging` exists but
  // `staging/previous` does not, because the rename that puts the old app aside creates that name.
  void SetUp() override {
    root_ = make_temp_dir("ostrel-swap");
    ASSERT_FALSE(root_.empty());
    for (const auto& [folder, version] : {std::pair{"app", "1"}, std::pair{"new", "2"}}) {
      fs::create_directories(root_ / folder);
      std::ofstream(root_ / folder / "ostrel") << version;
    }
    fs::create_directories(root_ / "staging");
    swap_ = {root_ / "app", root_ / "new", root_ / "staging" / "previous"};
  }
  void TearDown() override { remove_temp_dir(root_); }
  std::string installed_version() const { return read_file(root_ / "app" / "ostrel"); }

  fs::path root_;
  FolderSwap swap_;
  std::vector<std::string> log_;
  // The callback writes into this fixture's log_, so lines can be checked in the order they came.
  SwapLog log() {
    return [this](const std::string& line) { log_.push_back(line); };
  }
};

TEST_F(BundleSwapTest, PutsTheNewFolderInPlace) {
  RenameMover mover;
  ASSERT_TRUE(swap_application_folder(swap_, mover, log()).ok());
  EXPECT_EQ(installed_version(), "2");
  // A successful swap keeps the old version in the aside folder; it isn't deleted here.
  EXPECT_EQ(read_file(swap_.aside / "ostrel"), "1");
  EXPECT_FALSE(fs::exists(swap_.replacement));
}

TEST_F(BundleSwapTest, PutsTheOldFolderBackWhenTheNewOneCannotMove) {
  // Move 1 puts the old app aside, move 2 is refused, and move 3 brings the old app back.
  FailingMover mover({2});
  auto swapped = swap_application_folder(swap_, mover, log());
  ASSERT_FALSE(swapped.ok());
  EXPECT_EQ(swapped.error().message, "Failed to move the new app into place");
  EXPECT_EQ(installed_version(), "1");
  EXPECT_FALSE(fs::exists(swap_.aside));
  ASSERT_FALSE(log_.empty());
  // The mover's own reason goes to the log, while the caller gets the general message checked
  // above.
  EXPECT_EQ(log_.front(), "move 2 refused");
}

TEST_F(BundleSwapTest, LeavesEverythingWhenTheOldFolderCannotMove) {
  // With the first move refused there is nothing to undo, and both folders stay where they were.
  FailingMover mover({1});
  auto swapped = swap_application_folder(swap_, mover, log());
  ASSERT_FALSE(swapped.ok());
  EXPECT_EQ(installed_version(), "1");
  EXPECT_EQ(read_file(swap_.replacement / "ostrel"), "2");
}

TEST_F(BundleSwapTest, SaysWhereTheOldFolderIsWhenEvenTheUndoFails) {
  // Refusing the undo as well leaves no app in place, so the last log line has to name the folder
  // where the old version can still be found.
  FailingMover mover({2, 3});
  auto swapped = swap_application_folder(swap_, mover, log());
  ASSERT_FALSE(swapped.ok());
  EXPECT_EQ(read_file(swap_.aside / "ostrel"), "1");
  ASSERT_EQ(log_.size(), 2U);
  EXPECT_NE(log_.back().find(swap_.aside.string()), std::string::npos) << log_.back();
}

// The administrator's script, run without a prompt: `env` stands in for pkexec.
TEST_F(BundleSwapTest, TheAdministratorsMovesSwapAndCleanUp) {
  // The list is a command prefix. `env` without options simply runs what follows it, so the moves
  // are carried out with the rights of the test itself.
  auto swapped =
      swap_application_folder_as_admin(swap_.installed, swap_.replacement, {"/usr/bin/env"}, log());
  ASSERT_TRUE(swapped.ok()) << swapped.error().message;
  EXPECT_EQ(installed_version(), "2");
  EXPECT_FALSE(fs::exists(swap_.replacement));
  for (const auto& entry : fs::directory_iterator(root_)) {
    // The administrator's variant has no aside folder passed in, so this looks beside the app for
    // leftovers of its temporary names.
    EXPECT_FALSE(entry.path().filename().string().starts_with(".ostrel-update-")) << entry.path();
  }
}

TEST_F(BundleSwapTest, TheAdministratorsMovesLeaveTheOldFolderOnFailure) {
  auto swapped =
      swap_application_folder_as_admin(swap_.installed, root_ / "missing", {"/usr/bin/env"}, log());
  ASSERT_FALSE(swapped.ok());
  EXPECT_EQ(swapped.error().message, "Failed to move the new app into place");
  EXPECT_EQ(installed_version(), "1");
}

TEST_F(BundleSwapTest, ADismissedOrMissingPromptIsAnAuthenticationFailure) {
  // pkexec answers 126 when the prompt is dismissed and 127 when authorisation fails.
  for (const char* status : {"exit 126", "exit 127"}) {
    // The shell takes the word after the script as its `$0` and the rest as parameters it doesn't
    // use, so it exits with the wanted status and moves nothing.
    auto swapped = swap_application_folder_as_admin(swap_.installed, swap_.replacement,
                                                    {"/bin/sh", "-c", status, "prompt"}, log());
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error().message, "Authentication failed or was cancelled");
  }
  // A prompt program that can't be started is reported just like a dismissed one.
  auto missing = swap_application_folder_as_admin(swap_.installed, swap_.replacement,
                                                  {"/nonexistent/pkexec"}, log());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Authentication failed or was cancelled");
  EXPECT_EQ(installed_version(), "1");
}

}  // namespace
}  // namespace ostrel::host
