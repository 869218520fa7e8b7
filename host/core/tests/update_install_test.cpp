/*
 * Runs install_update_package against a throwaway folder tree holding "version 1" of the
 * application, then checks both the returned result and what is left on disk. SetUp builds a new
 * tree for each test and TearDown removes it, so one test's swap can't affect another. The last
 * test also checks is_shared_folder, using path strings alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <ostrel/host/update_install.hpp>
#include "test_files.hpp"

#include "tar_builder.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using namespace ostrel::host::testing;

// An installed application folder `apps/ostrel` whose executable is `ostrel`.
class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir("ostrel-install");
    // A failed assertion leaves SetUp here; with an empty root the paths below would be relative
    // to the working directory.
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "apps" / "ostrel");
    std::ofstream(executable()) << "version 1";
    // A file created through a stream has no execute bits, so the mode is set separately.
    fs::permissions(executable(), fs::perms(0755));
    options_.home = root_ / "home";
  }
  void TearDown() override { remove_temp_dir(root_); }
  fs::path executable() const { return root_ / "apps" / "ostrel" / "ostrel"; }
  // Lists what sits directly under `apps`, where a leftover staging or backup folder would show up
  // as a second name.
  std::vector<std::string> beside_installed() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "apps")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path root_;
  InstallOptions options_;
};

TEST_F(UpdateInstallTest, ReplacesTheFolderOfTheRunningExecutable) {
  // The package's top folder carries a version in its name, but the checks read through the old
  // path: the new content has to land under the installed folder's existing name.
  const auto package =
      make_tar({folder("ostrel-0.2.13/"), file("ostrel-0.2.13/ostrel", "version 2", 0755),
                file("ostrel-0.2.13/resources/readme", "new file")});
  auto installed = install_update_package(package, executable(), options_);
  ASSERT_TRUE(installed.ok()) << installed.error().message;
  EXPECT_EQ(read_file(executable()), "version 2");
  EXPECT_EQ(read_file(root_ / "apps" / "ostrel" / "resources" / "readme"), "new file");
  // The staging folder and the previous version are gone.
  EXPECT_EQ(beside_installed(), std::vector<std::string>{"ostrel"});
}

TEST_F(UpdateInstallTest, RefusesPackagesThatCouldNotStartAgain) {
  const std::pair<std::vector<TarEntry>, const char*> cases[] = {
      {{folder("ostrel/"), file("ostrel/other", "x", 0755)}, "holds no `ostrel` executable"},
      {{folder("ostrel/"), file("ostrel/ostrel", "not executable", 0644)},
       "holds no `ostrel` executable"},
      {{folder("ostrel/"), symlink("ostrel/ostrel", "/bin/sh")}, "pointing outside"},
      {{file("ostrel", "a lone file", 0755)}, "exactly one application folder"},
      {{folder("a/"), file("a/ostrel", "x", 0755), folder("b/")}, "exactly one application folder"},
  };
  for (const auto& [entries, reason] : cases) {
    auto installed = install_update_package(make_tar(entries), executable(), options_);
    ASSERT_FALSE(installed.ok()) << reason;
    EXPECT_NE(installed.error().message.find(reason), std::string::npos)
        << installed.error().message;
    // All cases share one installation, so each refusal must leave it exactly as it was for the
    // next.
    EXPECT_EQ(read_file(executable()), "version 1");
    EXPECT_EQ(beside_installed(), std::vector<std::string>{"ostrel"});
  }
}

TEST_F(UpdateInstallTest, NeverSwapsAFolderSharedWithOtherPrograms) {
  const fs::path home = "/home/someone";
  for (const char* shared : {"/usr/bin", "/usr/local/bin/", "/opt", "/", "/home/someone",
                             "/home/someone/.local/bin", "/home/someone/bin"}) {
    EXPECT_TRUE(is_shared_folder(shared, home)) << shared;
  }
  // A folder of the application's own may be replaced even when its parent, such as /opt, is
  // shared.
  for (const char* own : {"/opt/ostrel", "/home/someone/Applications/Ostrel", "/usr/lib/ostrel"}) {
    EXPECT_FALSE(is_shared_folder(own, home)) << own;
  }
  // The package is well formed, so the refusal comes from the location: the executable's folder is
  // /usr/bin.
  auto refused = install_update_package(make_tar({folder("o/"), file("o/ostrel", "x", 0755)}),
                                        "/usr/bin/ostrel", options_);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("cannot update itself"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::host
