// The pure checks behind the file routes: storage keys, file names in headers, path decoding
// and content types.

#include <gtest/gtest.h>

#include "files/content_disposition.hpp"
#include "files/storage_keys.hpp"
#include "http/content_types.hpp"
#include "http/url.hpp"

namespace ostrel::service {
namespace {

TEST(StorageKeys, AcceptsKnownShapesOnly) {
  struct Case {
    std::string key;
    bool accepted;
  };
  // A key is either a path below a known folder or a bare 21-character identifier with an
  // extension: "V1StGXR8_Z5jdHi6B-myT" has 21 characters, and with the final "T" missing it is
  // refused. The NUL case passes its length of 11 explicitly, because construction from a plain
  // literal would stop at the NUL and test "uploads/a" instead. The last two rows pin the name
  // length after the folder: 255 is accepted, 256 is not.
  const Case cases[] = {
      {"uploads/V1StGXR8_Z5jdHi6B-myT.png", true},
      {"contracts/c1/V1StGXR8_Z5jdHi6B-myT-Site-plan-2-(rev-A).pdf", true},
      {"equipment/photos/abc.jpg", true},
      {"documents/Übersicht.pdf", true},
      {"V1StGXR8_Z5jdHi6B-myT.pdf", true},
      {"V1StGXR8_Z5jdHi6B-myT.", false},
      {"V1StGXR8_Z5jdHi6B-my.pdf", false},  // 20 characters
      {"plain.pdf", false},
      {"", false},
      {"../x", false},
      {"/etc/passwd", false},
      {"a\\b", false},
      {"%2e%2e/x", false},
      {"uploads/%2e%2e/x", false},
      {"uploads/../../x", false},
      {"uploads/./x", false},
      {"uploads//x", false},
      {"uploads/x/", false},
      {"uploads", false},
      {"secret/x", false},
      {".incoming/x", false},
      {"uploads/a\tb", false},
      {std::string("uploads/a\0b", 11), false},
      {"uploads/\xff\xfe", false},
      {"uploads/" + std::string(256, 'a'), false},
      {"uploads/" + std::string(255, 'a'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key: " + c.key);
    EXPECT_EQ(check_storage_key(c.key).ok(), c.accepted);
  }
}

// The name is written twice: a quoted ASCII form in which quotes, backslashes and non-ASCII
// characters become "_", and a percent-encoded UTF-8 form that keeps the real name. The
// replacement is per character, not per byte: the two characters of "東京" take six bytes but give
// two underscores.
TEST(ContentDisposition, NamesCannotBreakTheHeader) {
  EXPECT_EQ(content_disposition("inline", "plan.pdf"),
            "inline; filename=\"plan.pdf\"; filename*=UTF-8''plan.pdf");
  EXPECT_EQ(content_disposition("attachment", "a\"b\\c.txt"),
            "attachment; filename=\"a_b_c.txt\"; filename*=UTF-8''a%22b%5Cc.txt");
  // A line break in the name would end the header and let the rest pass as a header of its own.
  const std::string injected = content_disposition("attachment", "x\r\nSet-Cookie: a=b.txt");
  EXPECT_EQ(injected.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(content_disposition("attachment", "東京.pdf"),
            "attachment; filename=\"__.pdf\"; filename*=UTF-8''%E6%9D%B1%E4%BA%AC.pdf");
  EXPECT_EQ(content_disposition("inline", ""),
            "inline; filename=\"download\"; filename*=UTF-8''download");
}

// Both kinds of slash count as separators and only the last part is kept. Control characters are
// dropped, while a byte that is not valid UTF-8 becomes "_". A blank name gives the second
// argument, and long names are cut to 255 bytes.
TEST(ContentDisposition, UploadedNamesAreCleaned) {
  EXPECT_EQ(clean_file_name("C:\\Users\\me\\plan.pdf", "x"), "plan.pdf");
  EXPECT_EQ(clean_file_name("../../etc/passwd", "x"), "passwd");
  EXPECT_EQ(clean_file_name("a\r\nb\x01.txt", "x"), "ab.txt");
  EXPECT_EQ(clean_file_name("bad\xff.txt", "x"), "bad_.txt");
  EXPECT_EQ(clean_file_name("   ", "fallback.bin"), "fallback.bin");
  EXPECT_EQ(clean_file_name(std::string(300, 'n'), "x").size(), 255u);
}

TEST(PathDecoding, EachSegmentIsDecodedOnce) {
  // The path is split before it is decoded, so "%2F" becomes a slash inside one segment, and
  // "%252e" becomes "%2e" and not ".".
  auto segments = decoded_path_segments("/api/files/storage/uploads%2Fa%252e.txt");
  ASSERT_TRUE(segments);
  EXPECT_EQ(*segments, (std::vector<std::string>{"api", "files", "storage", "uploads/a%2e.txt"}));
  EXPECT_EQ(decoded_path_segments("/"), std::vector<std::string>{});
  EXPECT_EQ(decoded_path_segments("/a/"), (std::vector<std::string>{"a", ""}));
  // A cut-off escape, a non-hex escape and a path without a leading slash give no result at all,
  // not a partial list.
  EXPECT_FALSE(decoded_path_segments("/a%2"));
  EXPECT_FALSE(decoded_path_segments("/a%zz"));
  EXPECT_FALSE(decoded_path_segments("relative"));
}

// Lookup by name ignores case and gives application/octet-stream for names it does not know.
// Normalising lower-cases the type and the charset, and returns an empty string for malformed
// input, including a value with a line break that would otherwise reach a header.
TEST(ContentTypes, ByNameAndWellFormedOnly) {
  EXPECT_EQ(content_type_for_name("Plan.PDF"), "application/pdf");
  EXPECT_EQ(content_type_for_name("x.tar.gz"), "application/octet-stream");
  EXPECT_EQ(content_type_for_name("noextension"), "application/octet-stream");
  EXPECT_EQ(normalised_content_type("Image/PNG"), "image/png");
  EXPECT_EQ(normalised_content_type("text/plain; charset=UTF-8"), "text/plain; charset=utf-8");
  EXPECT_EQ(normalised_content_type("text/html\r\nX-Evil: 1"), "");
  EXPECT_EQ(normalised_content_type("nonsense"), "");
  EXPECT_EQ(normalised_content_type("text/"), "");
}

}  // namespace
}  // namespace ostrel::service
