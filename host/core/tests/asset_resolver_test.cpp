/*
 * Checks how a request path is turned into an embedded file, using tables generated from the
 * fixture folder. The parameterised cases send a request through resolve_asset and compare the
 * path, type and bytes with the file on disk. Further tests look at the steps below that: the key
 * made from a request, lookups in the table itself and the type chosen from an extension. A second
 * table without an index page shows what happens when there is nothing to fall back to.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <ostrel/host/asset_resolver.hpp>
#include <ostrel/host/mime_types.hpp>

namespace ostrel::host {
// Generated from tests/fixtures by ostrel_embed_client().
const EmbeddedTable& test_site();
// With no index page in this table, a path that matches nothing gives an empty result instead of
// the page.
const EmbeddedTable& test_site_without_index();
}  // namespace ostrel::host

namespace ostrel::host {
namespace {

// The stored path begins with a slash, so it is joined to "site" as text first; given to the path
// operator by itself it would be absolute and replace the fixture folder. Binary mode keeps the
// bytes exact for files such as the wasm module.
std::string fixture_bytes(const std::string& stored_path) {
  std::ifstream in(std::filesystem::path(OSTREL_TEST_FIXTURES) / ("site" + stored_path),
                   std::ios::binary);
  EXPECT_TRUE(in) << stored_path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unwraps two layers: the Result says whether the lookup worked, the optional inside it whether a
// file was found. A gtest ASSERT can't be used in a function that returns a value, so a miss is
// recorded as a failure and an empty Asset goes back to the caller.
Asset resolve_found(const EmbeddedTable& table, std::string_view request) {
  auto result = resolve_asset(table, request);
  EXPECT_TRUE(result.ok()) << request;
  if (!result.ok() || !result.value()) {
    ADD_FAILURE() << request << " was not found";
    return {};
  }
  return *result.value();
}

// The views point at string literals, which live as long as the program, so the cases can be
// stored and run later.
struct ResolveCase {
  std::string_view request;
  std::string_view served;
  std::string_view mime;
};

class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, ServesTheExpectedFileWithItsBytesAndType) {
  const ResolveCase& c = GetParam();
  const Asset asset = resolve_found(test_site(), c.request);
  EXPECT_EQ(asset.path, c.served);
  EXPECT_EQ(asset.mime, c.mime);
  // The expected bytes are read by the path the resolver reported, so the path and the content
  // have to agree with each other.
  EXPECT_EQ(asset.bytes, fixture_bytes(asset.path));
}

// A name without an extension can match in two ways: `/pdfjs/web/viewer` finds `viewer.html`, and
// `/lib/webviewer/ui` finds the `index.html` inside that folder. Anything unmatched gets the main
// page, even a missing script, so a page route such as `/dashboard` works. `%00` decodes to a zero
// byte that stays part of the name; if the name were cut there, the request would wrongly serve
// `/favicon.ico`.
INSTANTIATE_TEST_SUITE_P(
    Resolution, ResolveTest,
    testing::Values(
        ResolveCase{"/", "/index.html", "text/html"}, ResolveCase{"", "/index.html", "text/html"},
        ResolveCase{"/index.html", "/index.html", "text/html"},
        ResolveCase{"/dashboard", "/index.html", "text/html"},
        ResolveCase{"/org-1/project-2/contracts?tab=claims&page=2", "/index.html", "text/html"},
        ResolveCase{"/favicon.ico", "/favicon.ico", "image/x-icon"},
        ResolveCase{"/favicon.ico?v=3", "/favicon.ico", "image/x-icon"},
        ResolveCase{"/favicon.ico#top", "/favicon.ico", "image/x-icon"},
        ResolveCase{"/pdfjs/web/viewer", "/pdfjs/web/viewer.html", "text/html"},
        ResolveCase{"/pdfjs/web/viewer?file=a.pdf#page=2", "/pdfjs/web/viewer.html", "text/html"},
        ResolveCase{"/lib/webviewer/ui/", "/lib/webviewer/ui/index.html", "text/html"},
        ResolveCase{"/lib/webviewer/ui", "/lib/webviewer/ui/index.html", "text/html"},
        ResolveCase{"/docs/read%20me.txt", "/docs/read me.txt", "text/plain"},
        ResolveCase{"/docs/read me.txt", "/docs/read me.txt", "text/plain"},
        ResolveCase{"/%64ocs/read%20me.txt", "/docs/read me.txt", "text/plain"},
        ResolveCase{"/wasm/module.wasm", "/wasm/module.wasm", "application/wasm"},
        ResolveCase{"/_app/immutable/entry/start.js", "/_app/immutable/entry/start.js",
                    "text/javascript"},
        ResolveCase{"/empty.txt", "/empty.txt", "text/plain"},
        // Only a table lookup: nothing climbs out, odd spellings fall back to the page.
        ResolveCase{"/pdfjs/web/../../favicon.ico", "/index.html", "text/html"},
        ResolveCase{"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
        ResolveCase{"/favicon.ico%00.png", "/index.html", "text/html"},
        ResolveCase{"/docs/read%2", "/index.html", "text/html"},
        ResolveCase{"/no-such-file.js", "/index.html", "text/html"}));

// These keys have no leading slash, unlike the paths stored in the table, and an empty path
// becomes `index.html`.
TEST(RequestPathKey, FollowsTheResolutionSteps) {
  EXPECT_EQ(request_path_key("/"), "index.html");
  EXPECT_EQ(request_path_key("/?x=1"), "index.html");
  EXPECT_EQ(request_path_key("/a/b/"), "a/b");
  // Only one trailing slash goes.
  EXPECT_EQ(request_path_key("/a//"), "a/");
  // The query goes before decoding, so an encoded `?` stays part of the name.
  EXPECT_EQ(request_path_key("/a%3Fb?c"), "a?b");
  // Malformed escapes stay as written; good ones beside them still decode.
  EXPECT_EQ(request_path_key("/100%/x%zz/%41%4"), "100%/x%zz/A%4");
  // A plus sign stays a plus: turning it into a space belongs to form encoding, not to paths.
  EXPECT_EQ(request_path_key("/a+b"), "a+b");
}

TEST(ResolveAsset, TableWithoutIndexFindsNothingForAMissingPath) {
  auto missing = resolve_asset(test_site_without_index(), "/dashboard");
  // Not finding a file is a successful result with an empty optional, not an error, so callers
  // have to check both.
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing.value().has_value());
  EXPECT_FALSE(resolve_asset(test_site_without_index(), "/").value().has_value());

  const Asset css = resolve_found(test_site_without_index(), "/style.css");
  EXPECT_EQ(css.mime, "text/css");
  EXPECT_EQ(css.bytes, "body { margin: 0; }\n");
}

TEST(EmbeddedTable, HoldsEveryFixtureFileAndNothingElse) {
  // The eight files are the distinct ones served in the resolve cases above; adding a fixture to
  // the site changes this number.
  EXPECT_EQ(test_site().file_count(), 8U);
  // Looks up each slot by its own path and compares offsets, which would expose two paths leading
  // to the same entry or a lookup that stops at the wrong slot.
  for (const EmbeddedSlot& slot : test_site().slots()) {
    const auto entry = test_site().find(slot.path);
    ASSERT_TRUE(entry.has_value()) << slot.path;
    EXPECT_EQ(entry->offset, slot.offset);
  }
  EXPECT_FALSE(test_site().find("index.html").has_value());  // keys carry the leading `/`
  // Lookups are case-sensitive, unlike the extension match for types, where `.PNG` counts as
  // `.png`.
  EXPECT_FALSE(test_site().find("/INDEX.HTML").has_value());
  EXPECT_FALSE(test_site().find("").has_value());
}

// The last extension decides, so `/a.js.map` is JSON and not a script. A dot in a folder name
// doesn't count: `/dir.d/file` has no extension and gets the general binary type, as unknown
// extensions do.
TEST(MimeTypes, ByExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/a.html", "text/html"},
      {"/a.mjs", "text/javascript"},
      {"/a.css", "text/css"},
      {"/a.json", "application/json"},
      {"/a.js.map", "application/json"},
      {"/a.svg", "image/svg+xml"},
      {"/a.PNG", "image/png"},
      {"/a.jpeg", "image/jpeg"},
      {"/a.woff2", "font/woff2"},
      {"/a.wasm", "application/wasm"},
      {"/cmaps/UniJIS-UCS2-H.bcmap", "application/octet-stream"},
      {"/a.csv", "text/csv"},
      {"/a.pdf", "application/pdf"},
      {"/a.webm", "video/webm"},
      {"/a.unknown", "application/octet-stream"},
      {"/no-extension", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},
      {"/.well-known/apple-app-site-association", "application/octet-stream"},
  };
  for (const auto& [path, mime] : cases) {
    EXPECT_EQ(mime_type_for_path(path), mime) << path;
  }
}

}  // namespace
}  // namespace ostrel::host
