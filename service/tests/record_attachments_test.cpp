// A record's attachments, activity log and comments over HTTPS. Alice runs organisation O with
// projects P and P2; Bob may only view P's documents; Dana belongs to P without the documents
// module; Carol runs another organisation. The record is a document Alice uploaded to P.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/activity_writer.hpp"
#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Each row gives a first and a last name and the exact text writer_name must return. Blank parts
// are trimmed away and leave no stray space: " " with "Archer " gives "Archer". When both parts
// are empty the email stands in, so an entry still shows who wrote it.
TEST(ActivityWriter, NamesTheWriterByFullNameElseEmail) {
  struct Case {
    std::string first;
    std::string last;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Alice", "Archer", "Alice Archer"},
      {"Alice", "", "Alice"},
      {" ", "Archer ", "Archer"},
      {"", "", "a@example.com"},
  };
  for (const Case& c : cases) {
    User user;
    user.email = "a@example.com";
    user.first_name = c.first;
    user.last_name = c.last;
    EXPECT_EQ(writer_name(user), c.expected) << c.first << "|" << c.last;
  }
}

// GoogleTest builds a new fixture for each TEST_F, so each test has its own directory, service,
// accounts and uploaded record. That is why the tests can assert exact sizes for the attachment
// list and the log: a fresh record has no attachments and one "created" entry.
class RecordAttachments : public ::testing::Test {
 protected:
  // Members are initialised in declaration order and destroyed in reverse. The directory must come
  // before the service that runs in it, and the service before the client, accounts and projects
  // built from it.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount dana = make_account(server.storage(), server.sessions(), "dana@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  Project p = make_project(server.storage(), alice.organisation, "P");
  Project p2 = make_project(server.storage(), alice.organisation, "P2");
  std::string record;  // the document the attachments are put on
  // Route prefix of the record, without a trailing slash. SetUp fills it once the record id is
  // known; attach, detach and listed append to it.
  std::string base;

  // The full names set here are what the log test later expects as userName. Alice joins both
  // projects, so a refusal involving P2 can't be put down to her lacking access there. The upload
  // comes last because base needs the id it returns.
  void SetUp() override {
    ASSERT_TRUE(server.storage().update_profile(alice.user.id, {"Alice", "Archer", "", "", true}));
    ASSERT_TRUE(server.storage().update_profile(bob.user.id, {"Bob", "Builder", "", "", true}));
    add_to_project(server.storage(), p, alice.user);
    add_to_project(server.storage(), p2, alice.user);
    add_to_project(server.storage(), p, bob.user,
                   {{"documents", nlohmann::json::array({"can_view_documents"})}});
    add_to_project(server.storage(), p, dana.user,
                   {{"photos", nlohmann::json::array({"can_view_photos"})}});
    record = uploaded(p, "documents/" + p.id + "/Structural.pdf");
    base = base_of(p, record);
  }

  // Takes the project and the record separately so that a test can pair a record with a project it
  // does not belong to.
  static std::string base_of(const Project& project, const std::string& record_id) {
    return "/api/project/" + project.organisation_id + "/" + project.id + "/records/" + record_id;
  }

  // Uploads as Alice and returns the new document's id. A failed upload is reported through EXPECT
  // and yields an empty string, since ASSERT can't be used in a function that returns a value.
  std::string uploaded(const Project& project, const std::string& key,
                       const std::string& content = "%PDF-1.4") {
    const std::string scope =
        "&projectId=" + project.id + "&organisationId=" + project.organisation_id;
    // The file name is the part after the last slash: "documents/<project>/Drawing.pdf" gives
    // "Drawing.pdf". A key without a slash would be used whole, because npos + 1 wraps to 0.
    const std::string name = key.substr(key.rfind('/') + 1);
    const ApiReply reply = api.upload(key, scope, content, name, alice.cookie());
    EXPECT_EQ(reply.status, 200) << key << ": " << reply.text;
    return reply.status == 200 ? reply.body["documentId"].get<std::string>() : std::string();
  }

  // An empty at means the fixture's own record. A default argument can't name the non-static
  // member base, so the choice is made in the body.
  ApiReply attach(const TestAccount& who, const nlohmann::json& body, const std::string& at = {}) {
    return api.post((at.empty() ? base : at) + "/attachments", body, who.cookie());
  }
  ApiReply detach(const TestAccount& who, const std::string& attachment_id) {
    return api.call("DELETE", base + "/attachments/" + attachment_id, nullptr, who.cookie());
  }
  // Reads as Alice whichever account the test is exercising, so the result shows the stored state
  // and not what that account may see. The array is returned by value and outlives the reply.
  nlohmann::json listed(const std::string& what) {
    const ApiReply reply = api.get(base + "/" + what, alice.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["data"];
  }
};

TEST_F(RecordAttachments, AddsReferencesAndStoredFilesListsAndRemovesThem) {
  // Six bytes of content, which the fileSize check on the reference below relies on.
  const std::string drawing = uploaded(p, "documents/" + p.id + "/Drawing.pdf", "123456");
  const std::string note_key = "attachments/" + record + "/site note.txt";
  uploaded(p, note_key, "note");

  const ApiReply by_reference = attach(alice, {{"referenceType", "document"},
                                               {"referenceId", drawing},
                                               {"fileName", "  Drawing (rev B)  "}});
  ASSERT_EQ(by_reference.status, 200) << by_reference.text;
  // Refers into by_reference, which lives until the end of the test, so the comparison with the
  // list and the later removal can still use it.
  const nlohmann::json& reference = by_reference.body["attachment"];
  EXPECT_EQ(reference["referenceType"], "document");
  EXPECT_EQ(reference["referenceId"], drawing);
  // A reference holds no file of its own: the key and the url are expected as explicit nulls,
  // while size and type are still filled in from the referenced document.
  EXPECT_EQ(reference["storageKey"], nullptr);
  EXPECT_EQ(reference["url"], nullptr);
  EXPECT_EQ(reference["fileName"], "Drawing (rev B)");
  EXPECT_EQ(reference["fileSize"], 6);
  EXPECT_EQ(reference["contentType"], "application/pdf");
  EXPECT_EQ(reference["sortOrder"], 0);
  EXPECT_EQ(reference["carryForward"], false);

  // Name, size and type come from the stored file, whatever the body says.
  const ApiReply by_file =
      attach(alice, {{"storageKey", note_key}, {"fileName", "other.exe"}, {"fileSize", 999999}});
  ASSERT_EQ(by_file.status, 200) << by_file.text;
  const nlohmann::json& file = by_file.body["attachment"];
  EXPECT_EQ(file["referenceType"], "file");
  EXPECT_EQ(file["referenceId"], nullptr);
  EXPECT_EQ(file["storageKey"], note_key);
  EXPECT_EQ(file["fileName"], "site note.txt");
  EXPECT_EQ(file["fileSize"], 4);
  EXPECT_EQ(file["sortOrder"], 1);

  // Without a label, the referenced record's own name.
  const ApiReply unlabelled =
      attach(alice, {{"referenceType", "document"}, {"referenceId", drawing}, {"fileName", " "}});
  ASSERT_EQ(unlabelled.status, 200) << unlabelled.text;
  EXPECT_EQ(unlabelled.body["attachment"]["fileName"], "Drawing.pdf");

  // A label longer than 255 characters is cut between characters, not bytes.
  std::string long_label;
  // Each "\xC3\xA9" is one character in two UTF-8 bytes, so the label has 300 characters in 600
  // bytes.
  for (int i = 0; i < 300; ++i) {
    long_label += "\xC3\xA9";
  }
  const ApiReply long_named = attach(
      alice, {{"referenceType", "document"}, {"referenceId", drawing}, {"fileName", long_label}});
  ASSERT_EQ(long_named.status, 200) << long_named.text;
  // 255 characters of two bytes each make 510 bytes. A cut at 255 bytes would keep 127 whole
  // characters and half of the 128th, leaving invalid UTF-8.
  EXPECT_EQ(long_named.body["attachment"]["fileName"], long_label.substr(0, 510));

  nlohmann::json list = listed("attachments");
  // Three of the four point at the same drawing: attaching a record again adds another entry and
  // does not replace the first.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], reference);
  EXPECT_EQ(list[1], file);

  EXPECT_EQ(detach(alice, reference["id"]).status, 200);
  list = listed("attachments");
  ASSERT_EQ(list.size(), 3u);
  // The file moves up to first place. Only its id is compared, so the test leaves open whether
  // sortOrder changes after a removal.
  EXPECT_EQ(list[0]["id"], file["id"]);
  const ApiReply again = detach(alice, reference["id"]);
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.body["message"], "Attachment not found");
  // An attachment of this record cannot be removed through another record of the project.
  const ApiReply elsewhere =
      api.call("DELETE", base_of(p, drawing) + "/attachments/" + file["id"].get<std::string>(),
               nullptr, alice.cookie());
  EXPECT_EQ(elsewhere.status, 404);
  EXPECT_EQ(listed("attachments").size(), 3u);
}

// Rows answered with 404 are well formed but name something that can't be found in this project;
// rows answered with 400 are refused for the request itself. The checks after the loop make sure
// that no refused request left an attachment or a log entry behind.
TEST_F(RecordAttachments, RefusesWhatIsNotThisProjectsOrIsMalformed) {
  const std::string p2_key = "documents/" + p2.id + "/p2.pdf";
  const std::string p2_document = uploaded(p2, p2_key);
  // A valid document of P, so that the rows using it can fail only for the other thing wrong with
  // them, such as the reference type.
  const std::string here = uploaded(p, "documents/" + p.id + "/here.pdf");
  struct Case {
    std::string name;
    nlohmann::json body;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"another project's stored file", {{"storageKey", p2_key}}, 404, "File not found"},
      {"a stored file that does not exist",
       {{"storageKey", "documents/" + p.id + "/none.pdf"}},
       404,
       "File not found"},
      {"an invalid storage key", {{"storageKey", "documents/../x"}}, 400, ""},
      {"another project's record",
       {{"referenceType", "document"}, {"referenceId", p2_document}},
       404,
       "Referenced record not found"},
      {"an unknown record",
       {{"referenceType", "document"}, {"referenceId", "nothing"}},
       404,
       "Referenced record not found"},
      {"a type without records yet",
       {{"referenceType", "meeting"}, {"referenceId", here}},
       404,
       "Referenced record not found"},
      {"an unknown reference type",
       {{"referenceType", "spaceship"}, {"referenceId", here}},
       400,
       "Unknown reference type"},
      {"no reference id", {{"referenceType", "document"}}, 400, ""},
      {"a label that is not text",
       {{"referenceType", "document"}, {"referenceId", here}, {"fileName", 3}},
       400,
       ""},
      {"both a file and a reference",
       {{"storageKey", p2_key}, {"referenceType", "document"}, {"referenceId", here}},
       400,
       ""},
      {"neither", nlohmann::json::object(), 400, ""},
      {"not an object", nlohmann::json::array(), 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApiReply reply = attach(alice, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.text;
    // An empty message means that only the status is checked for that row.
    if (!c.message.empty()) {
      EXPECT_EQ(reply.body["message"], c.message);
    }
  }
  EXPECT_TRUE(listed("attachments").empty());
  // The uploads of here and p2_document are logged on their own records, so they don't count
  // towards this one.
  EXPECT_EQ(listed("activity").size(), 1u);  // only the upload's own entry
}

TEST_F(RecordAttachments, RecordsOutsideTheProjectOrOfOtherKindsAreNotFound) {
  const std::string p2_document = uploaded(p2, "documents/" + p2.id + "/p2.pdf");
  // Created straight in storage and inside P, so the 404 must come from the record's kind and not
  // from its project or a missing id.
  auto contract = server.storage().create_record(
      {"contract", p.organisation_id, p.id, std::nullopt, nlohmann::json::object()});
  // Must stop the test on failure, because contract is dereferenced below.
  ASSERT_TRUE(contract);
  const nlohmann::json comment = {{"content", "hello"}};
  // Names a file that does exist in P, so the attach request can fail only because of the record
  // in the path.
  const nlohmann::json attachment = {{"storageKey", "documents/" + p.id + "/Structural.pdf"}};
  // Another project's record named under this project, an unknown id, a kind that carries
  // no attachments: all alike.
  for (const std::string& id : {p2_document, std::string("no-such-record"), contract->id}) {
    SCOPED_TRACE(id);
    const std::string at = base_of(p, id);
    // All four requests are sent while the list is being built, before the first check runs. The
    // shared message keeps a caller from learning whether the id exists elsewhere.
    for (const ApiReply& reply :
         {api.get(at + "/attachments", alice.cookie()), api.get(at + "/activity", alice.cookie()),
          attach(alice, attachment, at), api.post(at + "/comments", comment, alice.cookie())}) {
      EXPECT_EQ(reply.status, 404) << reply.text;
      EXPECT_EQ(reply.body["message"], "Record not found");
    }
  }
  // The right record under a project it is not in.
  EXPECT_EQ(api.get(base_of(p2, record) + "/activity", alice.cookie()).status, 404);
}

TEST_F(RecordAttachments, ModuleCodesMembershipAndTheArchivedStateDecide) {
  const nlohmann::json attachment = {{"storageKey", "documents/" + p.id + "/Structural.pdf"}};
  const ApiReply added = attach(alice, attachment);
  ASSERT_EQ(added.status, 200) << added.text;
  // A real attachment id, so that Bob's refused removal shows a missing permission and not an
  // unknown attachment.
  const std::string attachment_id = added.body["attachment"]["id"];
  const nlohmann::json comment = {{"content", "Checked"}};

  // Bob may view documents but not upload them: he reads and comments, never attaches.
  EXPECT_EQ(api.get(base + "/attachments", bob.cookie()).status, 200);
  EXPECT_EQ(api.get(base + "/activity", bob.cookie()).status, 200);
  EXPECT_EQ(attach(bob, attachment).status, 403);
  EXPECT_EQ(detach(bob, attachment_id).status, 403);
  EXPECT_EQ(api.post(base + "/comments", comment, bob.cookie()).status, 200);
  // Dana cannot see documents at all; Carol is not on the project.
  for (const TestAccount* who : {&dana, &carol}) {
    EXPECT_EQ(api.get(base + "/attachments", who->cookie()).status, 403);
    EXPECT_EQ(api.get(base + "/activity", who->cookie()).status, 403);
    EXPECT_EQ(api.post(base + "/comments", comment, who->cookie()).status, 403);
  }

  // Alice attached successfully above with the same body, so the 403 replies that follow come from
  // the archived state alone.
  ASSERT_TRUE(server.storage().set_project_archived(p.id, "2025-01-01T00:00:00.000Z"));
  const ApiReply refused = attach(alice, attachment);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["message"], "This project is archived and can no longer be changed");
  EXPECT_EQ(detach(alice, attachment_id).status, 403);
  EXPECT_EQ(api.post(base + "/comments", comment, alice.cookie()).status, 403);
  // listed also expects status 200, so this shows that an archived project can still be read. The
  // count of one shows that neither Bob's nor Alice's refused requests changed anything.
  EXPECT_EQ(listed("attachments").size(), 1u);
  EXPECT_EQ(listed("activity").size(), 3u);  // created, attached, Bob's comment
}

// Upload, attach, remove and comment run in that order, and the log is then read from the newest
// entry at index 0 to "created" at index 3.
TEST_F(RecordAttachments, TheServiceWritesTheLogNewestFirst) {
  const std::string key = "attachments/" + record + "/photo.jpg";
  uploaded(p, key, "jpg");
  const ApiReply added = attach(alice, {{"storageKey", key}});
  ASSERT_EQ(added.status, 200) << added.text;
  ASSERT_EQ(detach(alice, added.body["attachment"]["id"]).status, 200);
  const ApiReply commented =
      api.post(base + "/comments", {{"content", "  Looks right.\nSee grid C. \n"}}, bob.cookie());
  ASSERT_EQ(commented.status, 200) << commented.text;
  // Outer whitespace is trimmed, but the line break inside the comment is kept.
  EXPECT_EQ(commented.body["data"]["content"], "Looks right.\nSee grid C.");

  const nlohmann::json log = listed("activity");
  // The photo's upload adds no entry to this record: the four are created, added, removed and the
  // comment.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], commented.body["data"]);
  EXPECT_EQ(log[0]["type"], "comment");
  EXPECT_EQ(log[0]["userName"], "Bob Builder");
  EXPECT_EQ(log[0]["userId"], bob.user.id);
  EXPECT_EQ(log[1]["action"], "attachment_removed");
  // A removal names the file in previousValue and an addition in newValue, so the log still tells
  // which file it was once the attachment is gone.
  EXPECT_EQ(log[1]["previousValue"], "photo.jpg");
  EXPECT_EQ(log[2]["action"], "attachment_added");
  EXPECT_EQ(log[2]["newValue"], "photo.jpg");
  EXPECT_EQ(log[3]["action"], "created");
  // Starts at 1 because entry 0 is Bob's; each pass also compares an entry with the newer one
  // before it. Timestamps are compared as text, and equal ones pass, since several actions can
  // fall within the same clock tick.
  for (std::size_t i = 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i]["userName"], "Alice Archer");
    EXPECT_GE(log[i - 1]["timestamp"].get<std::string>(), log[i]["timestamp"].get<std::string>());
  }
  // Fields without a value are left out.
  EXPECT_FALSE(log[3].contains("type"));
  EXPECT_FALSE(log[3].contains("content"));
  EXPECT_FALSE(log[2].contains("previousValue"));
  EXPECT_FALSE(log[0].contains("action"));
}

TEST_F(RecordAttachments, CommentsAreCheckedAndEntriesCannotBePosted) {
  // Whitespace alone counts as empty, and 5001 characters is one over the limit.
  const std::vector<nlohmann::json> refused = {
      {{"content", ""}}, {{"content", " \n\t "}},  {{"content", std::string(5001, 'x')}},
      {{"content", 12}}, nlohmann::json::object(),
  };
  for (const nlohmann::json& body : refused) {
    EXPECT_EQ(api.post(base + "/comments", body, alice.cookie()).status, 400)
        << body.dump().substr(0, 40);
  }
  // 5000 characters, counted as people count them.
  std::string longest;
  // 5000 characters in 10000 bytes: a limit counted in bytes would refuse this comment.
  for (int i = 0; i < 5000; ++i) {
    longest += "\xC3\xA9";
  }
  EXPECT_EQ(api.post(base + "/comments", {{"content", longest}}, alice.cookie()).status, 200);

  // There is no way to hand the service an entry of one's own.
  const nlohmann::json forged = {{"action", "created"}, {"userName", "Someone else"}};
  for (const char* method : {"POST", "PUT", "PATCH"}) {
    EXPECT_EQ(api.call(method, base + "/activity", forged, alice.cookie()).status, 405) << method;
  }
  const nlohmann::json log = listed("activity");
  // The accepted comment and the upload's "created" entry: neither the refused comments nor the
  // forged entries reached the log.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["content"], longest);
  EXPECT_EQ(log[1]["action"], "created");
}

}  // namespace
}  // namespace ostrel::service::testing
