// Record references over HTTPS: what resolve-references gives for records of this project,
// another project of the same organisation, another organisation, unknown ids and types, and a
// caller who may not view documents; and the attach dialog's source lists.
// Alice runs organisation O with projects P and P2; Bob is a plain member of P; Dana belongs to
// P without the documents module; Carol runs organisation OC and its project PC.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "references/reference_routes.hpp"
#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Asks a test service, through ApiClient, what references to records resolve to, and compares the
// JSON replies with expected values. The fixture builds its world in declaration order: a
// temporary directory, the service on it, a client, the accounts, then projects in the
// organisations of two of those accounts. SetUp then grants memberships, and the differences
// between those grants are what the access checks rely on. Tests usually upload a file, keep the
// document id from the reply and post that id to project P through resolve. A reference that does
// not resolve still answers 200, with an entry marked missing.
class RecordReferences : public ::testing::Test {
 protected:
  TempDir dir;
  // The service works in dir, so it is declared after it. Members are destroyed in reverse order,
  // which ends the service before its directory object goes.
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount dana = make_account(server.storage(), server.sessions(), "dana@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  // The projects take their organisation ids from the accounts above, so they have to stay below
  // them.
  Project p = make_project(server.storage(), alice.organisation, "P");
  Project p2 = make_project(server.storage(), alice.organisation, "P2");
  Project pc = make_project(server.storage(), carol.organisation, "PC");

  // Carol is not added to P and Alice is not added to PC. Tests that expect a refusal for an
  // outsider depend on both gaps.
  void SetUp() override {
    add_to_project(server.storage(), p, alice.user);
    add_to_project(server.storage(), p2, alice.user);
    add_to_project(server.storage(), p, bob.user, TemplateKind::member);
    // Dana's permissions name the photos module alone. She is a member of P, so a refusal to her
    // comes from the lacking documents permission and not from a lacking membership.
    add_to_project(server.storage(), p, dana.user,
                   {{"photos", nlohmann::json::array({"can_view_photos"})}});
    add_to_project(server.storage(), pc, carol.user);
  }

  // Starts with an ampersand because it continues a query string that already has a parameter. The
  // ids go in as they are, without percent-encoding.
  static std::string scope_of(const Project& project) {
    return "&projectId=" + project.id + "&organisationId=" + project.organisation_id;
  }

  // Uploads a file into the project and returns the id of the document record it made.
  std::string uploaded(const TestAccount& who, const Project& project, const std::string& key,
                       const std::string& content = "%PDF-1.4") {
    // Takes what follows the last slash, so "documents/7/a.pdf" gives "a.pdf". For a key without a
    // slash, rfind returns npos, and npos + 1 wraps to 0, which keeps the whole key.
    const std::string name = key.substr(key.rfind('/') + 1);
    const ApiReply reply = api.upload(key, scope_of(project), content, name, who.cookie());
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string. A failed upload is reported here and the caller gets an
    // empty id.
    EXPECT_EQ(reply.status, 200) << key << ": " << reply.text;
    return reply.status == 200 ? reply.body["documentId"].get<std::string>() : std::string();
  }

  std::string resolve_path(const Project& project) const {
    return "/api/project/" + project.organisation_id + "/" + project.id + "/resolve-references";
  }

  // Posts to project P whoever asks and wherever the records live. That is how records of P2 and
  // PC are asked for from the wrong project.
  ApiReply resolve(const TestAccount& who, const nlohmann::json& references) {
    return api.post(resolve_path(p), {{"references", references}}, who.cookie());
  }

  static nlohmann::json reference(const std::string& type, const std::string& id) {
    return {{"referenceType", type}, {"referenceId", id}};
  }

  // The whole entry for a reference that does not resolve. Tests compare it as a complete object,
  // so a field that is added, left out or filled in makes them fail.
  static nlohmann::json missing(const std::string& type, const std::string& id) {
    return {{"referenceType", type},    {"referenceId", id},      {"modulePath", nullptr},
            {"displayNumber", nullptr}, {"displayName", nullptr}, {"status", nullptr},
            {"fileSize", nullptr},      {"contentType", nullptr}, {"missing", true}};
  }
};

TEST_F(RecordReferences, OnlyViewableRecordsOfThisProjectResolve) {
  // Five bytes of content, which is the fileSize of 5 expected below. They hold no PDF header, so
  // the expected content type cannot have come from reading them.
  const std::string here = uploaded(alice, p, "documents/" + p.id + "/Site plan.pdf", "12345");
  const std::string same_organisation = uploaded(alice, p2, "documents/" + p2.id + "/p2.pdf");
  const std::string other_organisation = uploaded(carol, pc, "documents/" + pc.id + "/pc.pdf");

  const nlohmann::json found = {{"referenceType", "document"},
                                {"referenceId", here},
                                {"modulePath", "documents/" + here},
                                {"displayNumber", nullptr},
                                {"displayName", "Site plan.pdf"},
                                {"status", nullptr},
                                {"fileSize", 5},
                                {"contentType", "application/pdf"},
                                {"missing", false}};
  struct Case {
    std::string name;
    const TestAccount& who;
    std::string type;
    std::string id;
    bool resolves;
  };
  // The foreign records are real uploads, so their rows show that an existing record outside P
  // answers exactly like an unknown id. The rows with a wrong type use an id that does resolve as
  // a document, which leaves the type as the sole reason for a miss.
  const std::vector<Case> cases = {
      {"this project", alice, "document", here, true},
      {"a plain member", bob, "document", here, true},
      {"another project of the organisation", alice, "document", same_organisation, false},
      {"another organisation", alice, "document", other_organisation, false},
      {"unknown id", alice, "document", "no-such-record", false},
      {"empty id", alice, "document", "", false},
      {"unknown type", alice, "spaceship", here, false},
      {"a type without records yet", alice, "contract", here, false},
      {"the wrong type for the record", alice, "whiteboard", here, false},
      {"no documents view code", dana, "document", here, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The array is spelled out because a brace list with a single JSON value can be taken as that
    // value itself instead of a list holding it.
    const ApiReply reply = resolve(c.who, nlohmann::json::array({reference(c.type, c.id)}));
    ASSERT_EQ(reply.status, 200) << reply.text;
    // Stops the test before element 0 is read. The body is const here, so indexing past its end
    // would not create an element but be undefined behaviour.
    ASSERT_EQ(reply.body["data"].size(), 1u);
    // A missing reference carries nothing but what was asked.
    EXPECT_EQ(reply.body["data"][0], c.resolves ? found : missing(c.type, c.id));
  }
}

TEST_F(RecordReferences, DescribesDocumentsFromTheirRegisterFields) {
  // Writes the record straight into storage and skips the upload route, so the test decides which
  // fields the body has. A failed write is reported and gives an empty id.
  auto made = [&](nlohmann::json body) {
    auto record = server.storage().create_record(
        {"document", p.organisation_id, p.id, std::nullopt, std::move(body)});
    EXPECT_TRUE(record);
    return record ? record->id : std::string();
  };
  // Carries three possible names. The expected displayName is documentName, so it must win over
  // both title and name.
  const std::string registered = made({{"key", "documents/x/a.pdf"},
                                       {"name", "a.pdf"},
                                       {"documentNumber", "ARC-001"},
                                       {"documentName", "Ground floor plan"},
                                       {"title", "GF"},
                                       {"status", "approved"}});
  // The empty documentName has to count as absent. The title "Roof" is then used, ahead of the
  // file name "b.pdf", and the fields that are not there come back as null.
  const std::string titled = made({{"name", "b.pdf"}, {"title", "Roof"}, {"documentName", ""}});
  const ApiReply reply =
      resolve(alice, {reference("document", registered), reference("document", titled)});
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& data = reply.body["data"];
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0]["displayNumber"], "ARC-001");
  EXPECT_EQ(data[0]["displayName"], "Ground floor plan");
  EXPECT_EQ(data[0]["status"], "approved");
  EXPECT_EQ(data[1]["displayNumber"], nullptr);
  EXPECT_EQ(data[1]["displayName"], "Roof");
  EXPECT_EQ(data[1]["fileSize"], nullptr);
}

TEST_F(RecordReferences, OneEntryPerDistinctReferenceInTheAskedOrder) {
  const std::string a = uploaded(alice, p, "documents/" + p.id + "/a.pdf");
  const std::string b = uploaded(alice, p, "documents/" + p.id + "/b.pdf");
  // Four references go in and three entries come out: the second request for b is dropped and the
  // first keeps its place. The meeting entry stays although it has the same id, since a reference
  // is distinct by type and id together.
  const ApiReply reply = resolve(alice, {reference("document", b), reference("document", a),
                                         reference("document", b), reference("meeting", b)});
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& data = reply.body["data"];
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0]["referenceId"], b);
  EXPECT_EQ(data[1]["referenceId"], a);
  EXPECT_EQ(data[2], missing("meeting", b));
}

TEST_F(RecordReferences, RefusesMalformedAndOversizedRequests) {
  // Filled to exactly kMaxResolvedReferences. The ids are made up, which does no harm: unknown
  // records still answer 200, so the count alone decides between this request and the next one.
  nlohmann::json most = nlohmann::json::array();
  for (std::size_t i = 0; i < kMaxResolvedReferences; ++i) {
    most.push_back(reference("document", "id-" + std::to_string(i)));
  }
  EXPECT_EQ(resolve(alice, most).status, 200);
  nlohmann::json too_many = most;
  too_many.push_back(reference("document", "one-more"));
  const ApiReply refused = resolve(alice, too_many);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body["message"], "Too many references");

  // In turn: no references member, a string where the list belongs, an entry without an id, an id
  // that is a number, and an entry that is a plain string.
  const std::vector<nlohmann::json> malformed = {
      nlohmann::json::object(),
      {{"references", "document"}},
      {{"references", {{{"referenceType", "document"}}}}},
      {{"references", {{{"referenceType", "document"}, {"referenceId", 7}}}}},
      {{"references", {"document"}}},
  };
  for (const nlohmann::json& body : malformed) {
    EXPECT_EQ(api.post(resolve_path(p), body, alice.cookie()).status, 400) << body.dump();
  }
  // The list is empty but well formed, so the 403 comes from Alice having no access to PC and not
  // from the body.
  EXPECT_EQ(
      api.post(resolve_path(pc), {{"references", nlohmann::json::array()}}, alice.cookie()).status,
      403);
}

TEST_F(RecordReferences, AnArchivedProjectStillResolves) {
  const std::string here = uploaded(alice, p, "documents/" + p.id + "/a.pdf");
  // Archived after the upload, so the test does not depend on whether an archived project takes
  // new files.
  ASSERT_TRUE(server.storage().set_project_archived(p.id, "2025-01-01T00:00:00.000Z"));
  const ApiReply reply = resolve(alice, nlohmann::json::array({reference("document", here)}));
  ASSERT_EQ(reply.status, 200) << reply.text;
  EXPECT_EQ(reply.body["data"][0]["missing"], false);
}

// These sources have to look the same to the dialog: a successful reply that says it is
// unavailable and holds an empty list. The list's member name differs by route, so a JSON pointer
// in the table says where to look.
TEST_F(RecordReferences, SourcesWithoutRecordsAnswerEmptyAndUnavailable) {
  const std::string o = p.organisation_id;
  const std::string in_p = o + "/" + p.id;
  struct Case {
    std::string path;
    nlohmann::json::json_pointer list;
  };
  using Pointer = nlohmann::json::json_pointer;
  const std::vector<Case> cases = {
      {"/api/whiteboard/" + o + "/project/" + p.id, Pointer("/data")},
      {"/api/project/" + in_p + "/mail/inbox", Pointer("/items")},
      {"/api/project/" + in_p + "/photos", Pointer("/photos")},
      {"/api/procurement/packages?organisationId=" + o + "&projectId=" + p.id,
       Pointer("/packages")},
      {"/api/meetings/" + in_p, Pointer("/data")},
      {"/api/observations/" + in_p, Pointer("/data")},
      {"/api/submittals/" + in_p, Pointer("/data")},
      {"/api/incidents/" + in_p, Pointer("/data")},
      {"/api/inspections/" + in_p + "/inspections", Pointer("/data")},
      {"/api/permits/" + in_p, Pointer("/data")},
      {"/api/method-statements/" + in_p, Pointer("/data")},
      {"/api/inductions/" + in_p, Pointer("/data")},
      {"/api/sds/" + in_p, Pointer("/data")},
      {"/api/equipment/" + in_p, Pointer("/data")},
      {"/api/sitediary/" + in_p, Pointer("/data")},
      {"/api/site-messages/" + in_p, Pointer("/data")},
      {"/api/bookings/" + in_p, Pointer("/data")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ApiReply member = api.get(c.path, bob.cookie());
    ASSERT_EQ(member.status, 200) << member.text;
    EXPECT_EQ(member.body["success"], true);
    EXPECT_EQ(member.body["available"], false);
    // Checked before the read below, because a const JSON value cannot add the member when it is
    // absent.
    ASSERT_TRUE(member.body.contains(c.list));
    // Compared with an empty array, so null in its place would fail.
    EXPECT_EQ(member.body[c.list], nlohmann::json::array());
    // Carol is signed in but belongs to another organisation. Either status is accepted, as long
    // as she does not get the list.
    const int outsider = api.get(c.path, carol.cookie()).status;
    EXPECT_TRUE(outsider == 403 || outsider == 404) << outsider;
  }
  // The photos reply has two more lists besides the one in the table, and these must be empty
  // arrays too.
  const ApiReply photos = api.get("/api/project/" + in_p + "/photos", bob.cookie());
  EXPECT_EQ(photos.body["albums"], nlohmann::json::array());
  EXPECT_EQ(photos.body["breadcrumbs"], nlohmann::json::array());
}

TEST_F(RecordReferences, DocumentsSourceListsTheProjectsRegisterDocumentsNewestFirst) {
  const std::string first = uploaded(alice, p, "documents/" + p.id + "/first.pdf", "1");
  const std::string second = uploaded(alice, p, "documents/" + p.id + "/second.pdf", "22");
  // Two uploads that must not show up: an attachment in the same project, whose key starts with
  // "attachments/", and a document of P2. With them left out, two rows remain.
  uploaded(alice, p, "attachments/" + first + "/note.txt");
  uploaded(alice, p2, "documents/" + p2.id + "/elsewhere.pdf");

  const std::string path = "/api/project/" + p.organisation_id + "/" + p.id + "/documents/register";
  const ApiReply reply = api.get(path, bob.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  // The default of true makes an absent flag count as available, so the reply may leave it out but
  // may not set it to false.
  EXPECT_NE(reply.body.value("available", true), false);
  const nlohmann::json& rows = reply.body["documents"]["data"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["id"], second);
  EXPECT_EQ(rows[1]["id"], first);
  EXPECT_EQ(rows[0]["fileName"], "second.pdf");
  EXPECT_EQ(rows[0]["fileSize"], 2);
  EXPECT_EQ(rows[0]["contentType"], "application/pdf");
  EXPECT_EQ(rows[0]["storageKey"], "documents/" + p.id + "/second.pdf");
  EXPECT_EQ(rows[0]["documentNumber"], nullptr);
  EXPECT_TRUE(rows[0]["createdAt"].is_string());
  // The same rows are expected under a second name, in the same order.
  EXPECT_EQ(reply.body["allDocuments"], rows);

  // Refused for different reasons: Dana is a member of P without the documents permission, and
  // Carol is no member of P.
  EXPECT_EQ(api.get(path, dana.cookie()).status, 403);
  EXPECT_EQ(api.get(path, carol.cookie()).status, 403);
}

}  // namespace
}  // namespace ostrel::service::testing
