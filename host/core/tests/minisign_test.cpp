// Signatures made by the real minisign program with throw-away keys generated for the run.

#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ostrel/host/config.hpp>
#include <ostrel/host/minisign.hpp>
#include "test_files.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using namespace ostrel::host::testing;

// Binary mode and the view's own length let data with NUL bytes reach the file unchanged.
void write_file(const fs::path& file, std::string_view data) {
  std::ofstream out(file, std::ios::binary);
  out << data;
}

std::string base64(std::string_view data) {
  // The length that sodium reports includes the terminating NUL: "hello" needs 9 bytes for 8
  // characters, and the last one is cut off below.
  std::string out(sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()),
                    data.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

bool run(const std::string& command) {
  // The program's output is thrown away, so only the exit status tells whether it worked.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Two key pairs and a package signed with the first, in both signature algorithms.
class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = make_temp_dir("ostrel-minisign");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(run("command -v minisign"))
        << "minisign is needed for these tests (scripts/install-deps.sh installs it)";
    for (const char* name : {"a", "b"}) {
      const std::string base = "'" + (dir_ / name).string() + "'";
      // -W makes a secret key without a password, so neither this command nor the signing below
      // stops to ask for one.
      ASSERT_TRUE(run("minisign -G -W -p " + base + ".pub -s " + base + ".key"));
    }
    // The length is given because the literal holds a NUL, at which a plain C string would end.
    // The 30 bytes also take in the literal's own terminator.
    package_ = std::string("\x1f\x8b package bytes \0 with a NUL", 30);
    package_ += std::string(100000, 'x');
    const fs::path file = dir_ / "package.tar.gz";
    write_file(file, package_);
    const std::string key = "'" + (dir_ / "a.key").string() + "'";
    const std::string target = "'" + file.string() + "'";
    // Without -l minisign signs a hash of the file; with -l, as below, it signs the content
    // itself. Both signatures carry the same trusted comment.
    ASSERT_TRUE(run("minisign -S -s " + key + " -m " + target + " -x '" +
                    (dir_ / "prehashed.minisig").string() + "' -t 'ostrel 0.2.13'"));
    ASSERT_TRUE(run("minisign -S -l -s " + key + " -m " + target + " -x '" +
                    (dir_ / "legacy.minisig").string() + "' -t 'ostrel 0.2.13'"));
  }
  static void TearDownTestSuite() { remove_temp_dir(dir_); }

  // The forms the configuration and the manifest carry: Base64 of the whole files.
  static std::string public_key(const char* name) {
    return base64(read_file(dir_ / (std::string(name) + ".pub")));
  }
  // Returns the plain text, unlike public_key(), so that a test can alter it before encoding it.
  static std::string signature_file(const char* name) {
    return read_file(dir_ / (std::string(name) + ".minisig"));
  }

  static fs::path dir_;
  static std::string package_;
};

fs::path MinisignTest::dir_;
std::string MinisignTest::package_;

TEST_F(MinisignTest, AcceptsBothAlgorithms) {
  for (const char* kind : {"prehashed", "legacy"}) {
    auto verified = verify_minisign(public_key("a"), base64(signature_file(kind)), package_);
    EXPECT_TRUE(verified.ok()) << kind << ": " << verified.error().message;
  }
  // Verification alone would not show that the two files really use different algorithms, so the
  // parsed flags are checked too.
  auto prehashed = parse_minisign_signature(base64(signature_file("prehashed")));
  auto legacy = parse_minisign_signature(base64(signature_file("legacy")));
  ASSERT_TRUE(prehashed.ok() && legacy.ok());
  EXPECT_TRUE(prehashed->prehashed);
  EXPECT_FALSE(legacy->prehashed);
  EXPECT_EQ(prehashed->trusted_comment, "ostrel 0.2.13");
}

TEST_F(MinisignTest, AcceptsTheKeyLineAlone) {
  const std::string text = read_file(dir_ / "a.pub");
  // The first line of the file is a comment. The key line after it has 56 characters, which is the
  // Base64 form of 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key.
  const std::string line = text.substr(text.find('\n') + 1, 56);
  auto key = parse_minisign_public_key(line);
  ASSERT_TRUE(key.ok()) << key.error().message;
  // minisign prints the id without leading zeros.
  const std::string id = key->key_id_text();
  // The newline at the end makes the whole id match; without it, the beginning of a longer id
  // would do.
  EXPECT_NE(text.find("public key " + id.substr(id.find_first_not_of('0')) + "\n"),
            std::string::npos)
      << "the id minisign printed: " << text;
  EXPECT_TRUE(verify_minisign(line, base64(signature_file("legacy")), package_).ok());
}

TEST_F(MinisignTest, RefusesWhatDoesNotVerify) {
  std::string tampered = package_;
  // Flips one bit in the middle of the long run, turning an x into a y, so the length stays the
  // same.
  tampered[tampered.size() / 2] ^= 0x01;
  std::string comment_changed = signature_file("prehashed");
  // Both texts have 13 characters. The package and its signature are untouched, so only the second
  // signature, which covers the comment, can fail.
  comment_changed.replace(comment_changed.find("ostrel 0.2.13"), 13, "ostrel 9.9.99");
  std::string signature_changed = signature_file("legacy");
  const auto second_line = signature_changed.find('\n') + 1;
  // The first 14 characters of this line hold the algorithm and the key id, so character 20 lies
  // in the signature itself and the id still matches. Swapping A and B always makes a change and
  // leaves valid Base64.
  signature_changed[second_line + 20] = signature_changed[second_line + 20] == 'A' ? 'B' : 'A';

  struct Case {
    const char* name;
    std::string key;
    std::string signature;
    std::string message;
    const char* reason;
  };
  // Each reason names the step that must fail. The placeholder has to be a well-formed key,
  // because its case is refused when the key ids are compared and not while the key is decoded.
  const Case cases[] = {
      {"wrong key", public_key("b"), base64(signature_file("prehashed")), package_,
       "the package was signed with key "},
      {"tampered byte (prehashed)", public_key("a"), base64(signature_file("prehashed")), tampered,
       "the signature does not match the package"},
      {"tampered byte (legacy)", public_key("a"), base64(signature_file("legacy")), tampered,
       "the signature does not match the package"},
      {"signature bytes changed", public_key("a"), base64(signature_changed), package_,
       "the signature does not match the package"},
      {"trusted comment changed", public_key("a"), base64(comment_changed), package_,
       "the trusted comment does not match its signature"},
      {"signature not Base64", public_key("a"), "not*base64!", package_,
       "the signature is not valid Base64"},
      {"signature Base64 of something else", public_key("a"), base64("hello"), package_,
       "the signature is not a minisign signature file"},
      {"empty signature", public_key("a"), "", package_,
       "the signature is not a minisign signature file"},
      {"key not Base64", "%%%", base64(signature_file("legacy")), package_,
       "the update public key is not valid Base64"},
      {"placeholder key", std::string(kUpdaterPubkeyPlaceholder), base64(signature_file("legacy")),
       package_, "but this build trusts key 809F376D30B9100C"},
  };
  for (const auto& c : cases) {
    auto verified = verify_minisign(c.key, c.signature, c.message);
    // This must stop the test on failure, since the checks below read the error of a refused
    // result.
    ASSERT_FALSE(verified.ok()) << c.name;
    EXPECT_TRUE(verified.error().message.starts_with("signature verification failed: "))
        << c.name << ": " << verified.error().message;
    // The reason is searched for anywhere after the common prefix, so the ids around it need not
    // be spelled out.
    EXPECT_NE(verified.error().message.find(c.reason), std::string::npos)
        << c.name << ": " << verified.error().message;
  }
}

}  // namespace
}  // namespace ostrel::host
