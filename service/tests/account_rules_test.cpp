// The rules behind the account calls, as tables: the password rule, picture formats, time zone
// names, form bodies and return paths with a flag added, options, and the verification key.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "account/image_types.hpp"
#include "account/time_zones.hpp"
#include "app/options.hpp"
#include "auth/code_hasher.hpp"
#include "auth/password_rule.hpp"
#include "http/url.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Checks small functions directly, without a running service: tables pair an input with its
// expected result, and a loop compares them, naming the input on failure in most cases. Tests that
// need files, for time zones and the verification key, make their own temporary directory, so they
// do not depend on what the machine has installed. The key test goes through its steps in order,
// because each one relies on the file the earlier ones left.
TEST(PasswordRule, FirstBrokenPartInOrder) {
  struct Case {
    const char* password;
    const char* with_special;     // the sign-up rule; nullptr: met
    const char* without_special;  // the reset rule
  };
  // The order of the checks is length, uppercase, lowercase, number, special character, and only
  // the first failure is reported. "Ab1!xyz" has everything but length, with 7 characters. The
  // umlauts pass the length but not the uppercase check, so only A to Z count there. A space or an
  // accented letter is enough as the special character.
  const Case cases[] = {
      {"", "Password must be at least 8 characters", "Password must be at least 8 characters"},
      {"Ab1!xyz", "Password must be at least 8 characters",
       "Password must be at least 8 characters"},
      {"ÄÖÜäöüßé", "Password must contain at least one uppercase letter",
       "Password must contain at least one uppercase letter"},  // 8 characters, 16 bytes
      {"abcdefg1!", "Password must contain at least one uppercase letter",
       "Password must contain at least one uppercase letter"},
      {"ABCDEFG1!", "Password must contain at least one lowercase letter",
       "Password must contain at least one lowercase letter"},
      {"Abcdefgh!", "Password must contain at least one number",
       "Password must contain at least one number"},
      {"Abcdefg1", "Password must contain at least one special character", nullptr},
      {"Abcdefg1 ", nullptr, nullptr},
      {"Abcdefg1é", nullptr, nullptr},
      {"Scaffold-Tower-42", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto with = password_rule_problem(c.password, SpecialCharacter::required);
    const auto without = password_rule_problem(c.password, SpecialCharacter::not_required);
    // A met rule is an empty optional on one side and nullptr on the other; both become "met" so
    // that they can be compared as text.
    EXPECT_EQ(with.value_or("met"), c.with_special ? c.with_special : "met") << c.password;
    EXPECT_EQ(without.value_or("met"), c.without_special ? c.without_special : "met") << c.password;
  }
}

TEST(ProfileImageTypes, RecognisedByTheirFirstBytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes inside the literals. As a plain C string, the RIFF heads
  // would end after five bytes. RIFF alone is not enough, since WAVE files start with it too, and
  // a PNG signature cut off after four bytes is not accepted.
  const std::pair<std::string_view, const char*> cases[] = {
      {"\x89PNG\r\n\x1a\n...."sv, "image/png"},
      {"\xff\xd8\xff\xdb"sv, "image/jpeg"},
      {"RIFF\x24\x00\x00\x00WEBPVP8L"sv, "image/webp"},
      {"RIFF\x24\x00\x00\x00WAVEfmt "sv, nullptr},
      {"GIF89a"sv, nullptr},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>"sv, nullptr},
      {"\x89PNG"sv, nullptr},
      {""sv, nullptr},
  };
  for (const auto& [head, type] : cases) {
    const auto found = profile_image_type(head);
    EXPECT_EQ(found ? found->content_type : "none", type ? type : "none");
  }
}

TEST(TimeZones, NamesOfTheRightFormOnlyAndFilesOfTheZoneDirectory) {
  TempDir zoneinfo;
  std::filesystem::create_directories(zoneinfo / "Australia");
  // The zone file starts with TZif and the other one does not; that difference is what the table
  // below relies on.
  write_file(zoneinfo / "Australia/Sydney", "TZif2 and the rest");
  write_file(zoneinfo / "tzdata", "# a table, not a zone");
  // Perth has the right form but no file here, tzdata is a file but not a zone, and Australia is a
  // directory.
  const std::pair<const char*, bool> cases[] = {
      {"Australia/Sydney", true}, {"Australia/Perth", false},     {"tzdata", false},
      {"Australia", false},       {"../Australia/Sydney", false}, {"", false},
  };
  for (const auto& [name, known] : cases) {
    EXPECT_EQ(is_known_time_zone(name, zoneinfo.path()), known) << name;
  }
  // Without a zone directory the form decides.
  const auto nowhere = zoneinfo / "missing";
  EXPECT_TRUE(is_known_time_zone("Pacific/Auckland", nowhere));
  EXPECT_TRUE(is_known_time_zone("Etc/GMT-14", nowhere));
  EXPECT_FALSE(is_known_time_zone("Pacific/Auck land", nowhere));
  EXPECT_FALSE(is_known_time_zone("Pacific/../x", nowhere));
  // All letters, so it can only be refused for its length of 65.
  EXPECT_FALSE(is_known_time_zone(std::string(65, 'a'), nowhere));
}

TEST(FormBodies, FieldsAreDecodedOnceWithPlusAsSpace) {
  // A plus sign becomes a space before the percent escapes are decoded, so "%2B1" gives "+1". The
  // other way round it would end up as " 1".
  const auto fields = parse_form_fields("email=ann%40example.com&name=Ann+Lee&empty=&flag&a=%2B1");
  ASSERT_TRUE(fields);
  const std::multimap<std::string, std::string, std::less<>> expected = {
      {"email", "ann@example.com"}, {"name", "Ann Lee"}, {"empty", ""}, {"flag", ""}, {"a", "+1"}};
  EXPECT_EQ(*fields, expected);
  // One invalid escape fails the whole body instead of dropping the field.
  EXPECT_FALSE(parse_form_fields("name=%zz"));
}

TEST(FormBodies, AQueryParameterGoesBeforeTheFragment) {
  // The separator depends on the query already there: "?" if there is none, "&" after a parameter,
  // nothing after a bare "?". In "/a?b=1#c?d" the second question mark belongs to the fragment and
  // must not be taken for a query.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/?fromOAuth=true"},
      {"/projects?tab=open", "/projects?tab=open&fromOAuth=true"},
      {"/projects?", "/projects?fromOAuth=true"},
      {"/dashboard#top", "/dashboard?fromOAuth=true#top"},
      {"/a?b=1#c?d", "/a?b=1&fromOAuth=true#c?d"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(with_query_parameter(path, "fromOAuth", "true"), expected) << path;
  }
}

TEST(ServiceOptions, OutboxPageAndLocalIdentitySwitches) {
  auto defaults = parse_command_line({"--data-dir", "/tmp/x"});
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->options.local_identity);
  EXPECT_FALSE(defaults->options.outbox_page);
  auto switched =
      parse_command_line({"--data-dir", "/tmp/x", "--outbox-page", "--no-local-identity"});
  ASSERT_TRUE(switched);
  EXPECT_FALSE(switched->options.local_identity);
  EXPECT_TRUE(switched->options.outbox_page);
}

TEST(VerificationKey, MadeOnceReadableByTheServiceOnlyAndKeptAcrossStarts) {
  TempDir dir;
  const auto file = dir / "verification.key";
  // The file does not exist yet, so this first call makes the key.
  auto first = CodeHasher::open(file);
  ASSERT_TRUE(first) << first.error().message;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto second = CodeHasher::open(file);
  ASSERT_TRUE(second);
  // Equal hashes mean that the second call read the key from the file. A new key on each start
  // would make codes already mailed fail.
  EXPECT_EQ(first->hash("user", "123456"), second->hash("user", "123456"));
  // Bound to the user, and to this installation's key.
  EXPECT_NE(first->hash("user", "123456"), first->hash("other", "123456"));
  TempDir elsewhere;
  EXPECT_NE(first->hash("user", "123456"),
            CodeHasher::open(elsewhere / "verification.key")->hash("user", "123456"));
  // A damaged key file is an error and is not replaced silently, as hashes made with the old key
  // could no longer be matched.
  write_file(file, "short");
  EXPECT_FALSE(CodeHasher::open(file));
}

}  // namespace
}  // namespace ostrel::service::testing
