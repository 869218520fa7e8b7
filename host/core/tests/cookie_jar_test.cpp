/*
 * Checks that cookies survive a restart through a file, and that the file is written when its
 * content has changed. Each test works on a jar file in a folder of its own, and save() plays the
 * part of a finished transfer. A second jar on the same file stands for the restarted program. The
 * lines compared are in the Netscape cookie format used by curl, with tabs between the columns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cookie_jar.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

class CookieJarTest : public testing::Test {
 protected:
  // Process id and test name keep parallel runs apart, and a folder left by an earlier run is
  // removed first. The `cache` folder is not created here, so saving has to create it.
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("ostrel-cookie-jar-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    file_ = dir_ / "cache" / std::string(kCookieFileName);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What a transfer does after a response: save through an attached handle.
  static Result<void> save(CookieJar& jar) {
    CurlEasyPtr easy(curl_easy_init());
    jar.attach(easy.get());
    return jar.save_if_changed(easy.get());
  }

  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  CurlGlobal curl_;
  fs::path dir_;
  fs::path file_;
};

TEST_F(CookieJarTest, AMissingFileIsAnEmptyJar) {
  CookieJar jar(file_);
  EXPECT_TRUE(jar.load().empty());
  EXPECT_TRUE(jar.cookies().empty());
}

TEST_F(CookieJarTest, SessionAndPersistentCookiesSurviveARestart) {
  std::vector<std::string> written;
  {
    // The first jar ends with this block, so what the second one knows can come from the file
    // alone.
    CookieJar jar(file_);
    jar.load();
    ASSERT_TRUE(jar.add("Set-Cookie: sid=s3cr3t; domain=localhost; path=/; Secure; HttpOnly").ok());
    ASSERT_TRUE(jar.add("Set-Cookie: theme=dark; domain=localhost; path=/app; "
                        "expires=Fri, 01 Jan 2100 00:00:00 GMT")
                    .ok());
    written = jar.cookies();
    ASSERT_EQ(written.size(), 2u);
    ASSERT_TRUE(save(jar).ok());
  }
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the jar holds the session: only its owner reads it";

  CookieJar restarted(file_);
  EXPECT_TRUE(restarted.load().empty());
  EXPECT_EQ(restarted.cookies(), written);
  // The session cookie keeps its flags: HttpOnly prefix, secure column, expiry 0.
  EXPECT_EQ(written[0], "#HttpOnly_.localhost\tTRUE\t/\tTRUE\t0\tsid\ts3cr3t");
  // The expiry is a Unix time: 4102444800 is midnight UTC on 1 January 2100. The cookie was set
  // without Secure, so that column is FALSE.
  EXPECT_EQ(written[1], ".localhost\tTRUE\t/app\tFALSE\t4102444800\ttheme\tdark");
}

TEST_F(CookieJarTest, WritesOnlyWhenTheJarChanged) {
  CookieJar jar(file_);
  jar.load();
  ASSERT_TRUE(save(jar).ok());
  EXPECT_FALSE(fs::exists(file_)) << "an empty jar that never changed writes nothing";

  ASSERT_TRUE(jar.add("Set-Cookie: a=1; domain=localhost; path=/").ok());
  ASSERT_TRUE(save(jar).ok());
  ASSERT_TRUE(fs::exists(file_));
  // Deleting the file makes a needless write visible, since the file would appear again.
  fs::remove(file_);
  ASSERT_TRUE(save(jar).ok());
  EXPECT_FALSE(fs::exists(file_)) << "unchanged content is not written again";

  // A response that removes the cookie (expiry in the past) changes the jar.
  ASSERT_TRUE(jar.add("Set-Cookie: a=; domain=localhost; path=/; "
                      "expires=Thu, 01 Jan 1970 00:00:01 GMT")
                  .ok());
  ASSERT_TRUE(save(jar).ok());
  // The jar is empty now, yet it must be written: skipping it would leave the removed cookie on
  // disk to return at the next start.
  ASSERT_TRUE(fs::exists(file_));
  EXPECT_EQ(read(file_).find("\ta\t"), std::string::npos);
}

TEST_F(CookieJarTest, SkipsWhatIsNotACookieAndExpiredCookies) {
  fs::create_directories(file_.parent_path());
  // The two cookie lines differ in their expiry column: 1 is one second after the start of 1970
  // and long past, while 0 marks a session cookie, which doesn't expire by date.
  std::ofstream(file_) << "# a comment\n"
                       << "\n"
                       << "garbage line\n"
                       << "localhost\tFALSE\t/\tTRUE\t1\told\tgone\n"
                       << "localhost\tFALSE\t/\tTRUE\t0\tkept\tyes\n";
  CookieJar jar(file_);
  jar.load();
  const auto cookies = jar.cookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0], "localhost\tFALSE\t/\tTRUE\t0\tkept\tyes");
}

}  // namespace
}  // namespace ostrel::host
