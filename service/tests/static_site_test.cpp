// The browser build of the client served at /, with the single-page fallback.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Each test gets a fresh client directory, plus a file beside it that must never be served. The
// tests start their own server, with or without client_dir.
class StaticSiteServing : public ::testing::Test {
 protected:
  // Must stay the first member: client and secret are built from it, and members are initialised
  // in declaration order.
  TempDir dir;
  std::filesystem::path client = dir / "client";
  std::filesystem::path secret = dir / "secret.txt";

  void SetUp() override {
    write_file(client / "index.html", "<!doctype html><title>app</title>");
    write_file(client / "_app/immutable/entry/start.abc123.js", "export const x = 1;");
    write_file(client / "logo/ostrel.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // Large enough that a truncated reply shows up: the test below expects all 307200 bytes back.
    write_file(client / "pdfjs/viewer.wasm", std::string(300 * 1024, 'w'));
    write_file(secret, "root:x:0:0");
    // The link's own path lies inside the client directory and only its target is outside, so
    // checking the request path alone would not catch it.
    std::filesystem::create_symlink(secret, client / "escape.txt");
  }
};

TEST_F(StaticSiteServing, FilesWithTheirTypesAndTheFallbackForEverythingElse) {
  TestService server(dir / "data", {.client_dir = client});
  auto http = server.client();
  struct Case {
    const char* path;
    int status;
    const char* type;
    const char* cache;
  };
  // Unknown routes get the index page with 200, but a missing name under /_app/immutable/ is a
  // 404, so a script request is not answered with HTML. The empty cache value there also matches
  // an absent header, which get_header_value reads as "".
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", "no-cache"},
      {"/some/route", 200, "text/html; charset=utf-8", "no-cache"},
      {"/org1/proj2/contracts?tab=1", 200, "text/html; charset=utf-8", "no-cache"},
      {"/_app/immutable/entry/start.abc123.js", 200, "text/javascript; charset=utf-8",
       "public, max-age=31536000, immutable"},
      {"/logo/ostrel.svg", 200, "image/svg+xml", "no-cache"},
      {"/pdfjs/viewer.wasm", 200, "application/wasm", "no-cache"},
      {"/_app/immutable/missing.js", 404, "application/json", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto result = http->Get(c.path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(result->get_header_value("Cache-Control"), c.cache);
  }
  EXPECT_EQ(http->Get("/deep/link")->body, "<!doctype html><title>app</title>");
  EXPECT_EQ(http->Get("/pdfjs/viewer.wasm")->body.size(), 300u * 1024);

  // Paths under /api do not fall back to the page; callers get a JSON error instead.
  auto api = http->Get("/api/nope");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 404);
  EXPECT_EQ(nlohmann::json::parse(api->body)["success"], false);
}

TEST_F(StaticSiteServing, PathsCannotEscapeTheClientDirectory) {
  TestService server(dir / "data", {.client_dir = client});
  auto http = server.client();
  // Plain and encoded dots, encoded slashes and backslashes, a NUL byte, and the symbolic link.
  const char* attempts[] = {
      "/../secret.txt",       "/%2e%2e/secret.txt",
      "/..%2fsecret.txt",     "/_app/..%2F..%2Fsecret.txt",
      "/a%5c..%5csecret.txt", "/%00",
      "/escape.txt",
  };
  for (const char* path : attempts) {
    SCOPED_TRACE(path);
    auto result = http->Get(path);
    ASSERT_TRUE(result);
    // Only the secret's text is ruled out, so an error and the fallback page both pass here.
    EXPECT_EQ(result->body.find("root:x"), std::string::npos);
  }
  EXPECT_EQ(http->Get("/%2e%2e/secret.txt")->status, 400);
}

TEST_F(StaticSiteServing, WithoutAClientBuildOnlyTheApiIsServed) {
  TestService server(dir / "data");
  EXPECT_NE(server.log_text().find("serving the API only"), std::string::npos);
  auto http = server.client();
  EXPECT_EQ(http->Get("/some/route")->status, 404);
  EXPECT_EQ(http->Get("/api/health")->status, 200);
}

}  // namespace
}  // namespace ostrel::service::testing
