// The storage module on its own: migrations, users and sessions, the record store and the
// numbering sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "access/sessions.hpp"
#include "core/passwords.hpp"
#include "core/random_ids.hpp"
#include "storage/migrations.hpp"
#include "storage/storage.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service {
namespace {

using testing::TempDir;

// Opens a real database in a temporary directory, with one organisation and one project ready for
// use. The members depend on each other from top to bottom, so their order matters: open() needs
// dir, and the two rows need storage.
class StorageTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<Storage> storage = open();
  Organisation organisation = must(storage->create_organisation("Builders", AccountType::host, {}));
  Project project = must(storage->create_project(organisation.id, "Tower", {}));

  // Runs from a member initialiser and again when a test reopens the database. It uses ADD_FAILURE
  // because the ASSERT macros return without a value and so cannot be used in a function that
  // returns one.
  std::unique_ptr<Storage> open() {
    auto opened = Storage::open(dir / "ostrel.db", 4);
    if (!opened) {
      ADD_FAILURE() << opened.error().message;
      return nullptr;
    }
    return std::move(*opened);
  }

  // Unwraps a result or throws with its message. Throwing works in member initialisers too, and
  // GoogleTest reports the exception as a failure of the test.
  template <class T>
  static T must(Result<T> result) {
    if (!result) {
      throw std::runtime_error(result.error().message);
    }
    return std::move(*result);
  }
};

TEST_F(StorageTest, ReopeningKeepsDataAndDoesNotMigrateTwice) {
  auto record = must(storage->create_record(
      {"note", organisation.id, project.id, std::nullopt, {{"text", "hello"}}}));
  // Closes the first instance before the second opens. Assigning open() directly would have both
  // open on the same file for a moment.
  storage.reset();
  storage = open();
  ASSERT_TRUE(storage);
  auto found = must(storage->find_record(record.id));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body["text"], "hello");

  auto connection = sqlite::Connection::open(dir / "ostrel.db");
  ASSERT_TRUE(connection);
  // One more migration run over the same file must succeed and still report the latest version.
  EXPECT_EQ(must(migrate(**connection)), latest_schema_version());
}

TEST_F(StorageTest, EmailsAreLowerCasedAndUnique) {
  NewUser user;
  user.email = "Alice@Example.COM";
  auto created = must(storage->create_user(user));
  EXPECT_EQ(created.email, "alice@example.com");
  EXPECT_TRUE(must(storage->find_user_by_email("ALICE@example.com")));
  // Differs from the stored address only in case, so creating this user must fail.
  user.email = "alice@EXAMPLE.com";
  EXPECT_FALSE(storage->create_user(user).ok());
}

TEST_F(StorageTest, SessionTokensAreStoredOnlyAsHashes) {
  NewUser new_user;
  new_user.email = "bob@example.com";
  const User user = must(storage->create_user(new_user));
  Sessions sessions(*storage);
  const StartedSession started = must(sessions.start(user.id));
  auto resumed = must(sessions.resume(started.token));
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->user.id, user.id);

  storage.reset();  // checkpoints the log into the database file
  std::string bytes = testing::read_file(dir / "ostrel.db");
  // The log and shared-memory files are searched as well, since a token could be left in them even
  // if it is not in the main file.
  for (const char* extra : {"ostrel.db-wal", "ostrel.db-shm"}) {
    bytes += testing::read_file(dir / extra);
  }
  EXPECT_EQ(bytes.find(started.token), std::string::npos);
  // Finding the hash also proves that the search covers the session's data; with nothing read, the
  // check above would pass for no reason.
  EXPECT_NE(bytes.find(hash_session_token(started.token)), std::string::npos);
}

TEST_F(StorageTest, PasswordsAreArgon2idHashes) {
  const std::string hash = must(hash_password("correct horse"));
  // rfind with position 0 looks only at the start of the string, so this is a prefix test.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(verify_password(hash, "correct horse"));
  EXPECT_FALSE(verify_password(hash, "correct horsE"));
}

TEST_F(StorageTest, RandomIdsUseTheUrlSafeAlphabet) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = random_id();
    ASSERT_EQ(id.size(), kIdLength);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), is_id_character)) << id;
    seen.insert(id);
  }
  // A set drops duplicates, so its size is 200 only if no identifier came up twice.
  EXPECT_EQ(seen.size(), 200u);
}

TEST_F(StorageTest, RecordsAreFoundByProjectKindAndParent) {
  auto parent = must(storage->create_record(
      {"contract", organisation.id, project.id, std::nullopt, {{"title", "Main"}}}));
  auto child = must(storage->create_record(
      {"claim", organisation.id, project.id, parent.id, {{"amount", 12.5}}}));
  must(storage->create_record({"contract", organisation.id, project.id, std::nullopt, {}}));

  // Counts the parent and the empty contract; the claim is in the same project but of another
  // kind.
  EXPECT_EQ(must(storage->list_records(project.id, "contract")).size(), 2u);
  const auto children = must(storage->list_children(parent.id));
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].id, child.id);

  EXPECT_TRUE(must(storage->update_record_body(child.id, {{"amount", 20}})));
  EXPECT_EQ(must(storage->find_record(child.id))->body["amount"], 20);
  // An unknown id is a successful call that answers false. An error would make must() throw
  // instead.
  EXPECT_FALSE(must(storage->update_record_body("missing", {})));

  EXPECT_TRUE(must(storage->delete_record(parent.id)));
  EXPECT_FALSE(must(storage->find_record(child.id)));  // children go with their parent
}

// Numbers count separately for each project and prefix, so "SM" starts again at 001 in the other
// project. They are padded to three digits unless a width is given: width 1 turns the first "MTG"
// number into "MTG-1".
TEST_F(StorageTest, SequencesHandOutEachNumberOnceUnderConcurrency) {
  EXPECT_EQ(must(storage->next_number(project.id, "SM")), "SM-001");
  EXPECT_EQ(must(storage->next_number(project.id, "SM")), "SM-002");
  EXPECT_EQ(must(storage->next_number(project.id, "MTG", 1)), "MTG-1");
  auto other = must(storage->create_project(organisation.id, "Other", {}));
  EXPECT_EQ(must(storage->next_number(other.id, "SM")), "SM-001");

  std::vector<std::string> numbers;
  std::mutex mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        // Called outside the lock so that the four threads really compete; the mutex guards only
        // the vector. must() is avoided because an exception leaving a thread function ends the
        // whole process.
        auto number = storage->next_number(project.id, "PKG");
        std::lock_guard lock(mutex);
        // A failure is kept as text. Lower-case "error" sorts after "PKG-", so it would land at
        // the back and fail the check on the last number.
        numbers.push_back(number ? *number : "error: " + number.error().message);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // Sorting as text gives numeric order here because of the padding: "PKG-099" comes before
  // "PKG-100". Four threads taking 25 numbers each must give exactly 001 to 100, with no gap and
  // no repeat.
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers.size(), 100u);
  EXPECT_EQ(numbers.front(), "PKG-001");
  EXPECT_EQ(numbers.back(), "PKG-100");
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), 100u);
}

}  // namespace
}  // namespace ostrel::service
