// Stored files over HTTPS: upload, preview, download and delete; key checks; ownership; the
// archived state; the storage limit; and data surviving a restart.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/url.hpp"
#include "support/accounts.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Runs a whole service on a temporary directory with two accounts, alice and bob, each in an
// organisation of their own. The helpers build the requests and sign them with the account's
// cookie. A request that fails in transport gives an empty result, which is why tests assert the
// result before they read its status.
class StoredFiles : public ::testing::Test {
 protected:
  TempDir dir;
  // Optional so that a test can destroy the server and build another on the same directory. It
  // must come before the accounts, which are created through its storage and sessions.
  std::optional<TestService> server{std::in_place, dir.path()};
  // The accounts hold plain copies of their user, organisation and token, so they stay usable
  // after the server is replaced.
  TestAccount alice = make_account(server->storage(), server->sessions(), "alice@example.com");
  TestAccount bob = make_account(server->storage(), server->sessions(), "bob@example.com");
  // Declared after server, so it is destroyed before it. Filled on first use by http().
  std::unique_ptr<httplib::SSLClient> http_client;

  // One keep-alive connection for the whole test (a new one after a restart).
  httplib::SSLClient& http() {
    if (!http_client) {
      http_client = server->client();
      http_client->set_keep_alive(true);
    }
    return *http_client;
  }

  // The key is encoded here, but extra is appended as it stands: it must start with "&" and
  // already be encoded.
  static std::string upload_path(const std::string& key, const std::string& extra = {}) {
    return "/api/files/storage?key=" + percent_encode(key) + "&contentType=text%2Fplain" + extra;
  }
  // The query is appended unchanged and must bring its own "?".
  static std::string read_path(const std::string& key, const std::string& query = {}) {
    return "/api/files/storage/" + percent_encode(key) + query;
  }

  // The form field has to be called "file"; the service answers 400 if there is none by that name.
  httplib::Result upload(const TestAccount& who, const std::string& path,
                         const std::string& content, const std::string& file_name = "notes.txt") {
    httplib::MultipartFormDataItems items = {{"file", content, file_name, "text/plain"}};
    return http().Post(path, {{"Cookie", who.cookie()}}, items);
  }
  httplib::Result get(const TestAccount& who, const std::string& path) {
    return http().Get(path, {{"Cookie", who.cookie()}});
  }
  httplib::Result remove(const TestAccount& who, const std::string& key) {
    return http().Delete("/api/files/storage?key=" + percent_encode(key),
                         {{"Cookie", who.cookie()}});
  }
  // With exceptions off, a body that is not JSON gives a discarded value instead of a parse error.
  static nlohmann::json body_of(const httplib::Result& result) {
    return nlohmann::json::parse(result->body, nullptr, false);
  }
};

TEST_F(StoredFiles, RoundTripWithPreviewAndDownloadHeaders) {
  const std::string key = "uploads/site/plan one.txt";
  const std::string content = "line 1\nline 2\n";
  auto uploaded = upload(alice, upload_path(key), content, "Plan Ü (1).txt");
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  const auto reply = body_of(uploaded);
  EXPECT_EQ(reply["success"], true);
  EXPECT_EQ(reply["key"], key);
  // The reply keeps the uploaded name, "Ü" included; only the quoted form in the download header
  // replaces it.
  EXPECT_EQ(reply["name"], "Plan Ü (1).txt");
  EXPECT_EQ(reply["size"], content.size());
  EXPECT_EQ(reply["type"], "text/plain");
  // No project was named, so no document record is made.
  // ProjectUploadsNeedMembershipAndRecordADocument covers the other case.
  EXPECT_FALSE(reply.contains("documentId"));

  auto preview = get(alice, read_path(key, "?preview=true"));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->status, 200);
  EXPECT_EQ(preview->body, content);
  EXPECT_EQ(preview->get_header_value("Content-Type"), "text/plain");
  // A preview opens uploaded content in the browser under the service's own origin. "nosniff"
  // stops the browser from guessing another type, and "sandbox" stops a document from running
  // scripts there.
  EXPECT_EQ(preview->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(preview->get_header_value("Content-Security-Policy"), "sandbox");
  EXPECT_EQ(preview->get_header_value("Content-Disposition").rfind("inline;", 0), 0u);

  auto download = get(alice, read_path(key, "?download=true"));
  ASSERT_TRUE(download);
  EXPECT_EQ(download->body, content);
  // The test client percent-decodes header values as it reads them, so the UTF-8 form shows up
  // decoded here; its exact encoding is checked in ContentDisposition.NamesCannotBreakTheHeader.
  EXPECT_EQ(download->get_header_value("Content-Disposition"),
            "attachment; filename=\"Plan _ (1).txt\"; filename*=UTF-8''Plan Ü (1).txt");

  auto deleted = remove(alice, key);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 200);
  // Once deleted, the key behaves like one that never existed, for reading and for a second
  // delete.
  EXPECT_EQ(get(alice, read_path(key))->status, 404);
  EXPECT_EQ(remove(alice, key)->status, 404);
}

TEST_F(StoredFiles, RangeRequestsAreAnsweredWithinTheFile) {
  const std::string key = "documents/drawing.pdf";
  ASSERT_EQ(upload(alice, upload_path(key), "0123456789")->status, 200);
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* content_range;
  };
  const Case cases[] = {
      {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
      {"bytes=6-999", 206, "6789", "bytes 6-9/10"},  // clamped to the end
      {"bytes=-2", 206, "89", "bytes 8-9/10"},
      {"bytes=10-", 416, nullptr, "bytes */10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    auto result =
        server->client()->Get(read_path(key), {{"Cookie", alice.cookie()}, {"Range", c.range}});
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Range"), c.content_range);
    if (c.body != nullptr) {
      EXPECT_EQ(result->body, c.body);
    }
  }
  // A JSON reply ignores Range.
  auto api = server->client()->Get("/api/health", {{"Range", "bytes=0-3"}});
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 200);
  EXPECT_EQ(api->body, R"({"status":"ok","success":true})");
}

TEST_F(StoredFiles, HostileKeysAreRefused) {
  // Held as std::string so that the entry with a NUL keeps all its 11 bytes. "abc.txt" is refused
  // because it has neither a known folder nor a 21-character identifier.
  const std::string hostile[] = {
      "../x",
      "/etc/passwd",
      "a\\b",
      "%2e%2e/x",
      "uploads/../../x",
      "",
      "secret/x.txt",
      "uploads//x",
      "uploads/",
      "uploads/./x",
      "uploads/%41",
      "uploads/a\nb",
      std::string("uploads/a\0b", 11),
      "uploads",
      "abc.txt",
  };
  for (const std::string& key : hostile) {
    SCOPED_TRACE("key: " + key);
    auto uploaded = upload(alice, upload_path(key), "x");
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->status, 400);
    EXPECT_EQ(body_of(uploaded)["message"], "Invalid storage key");
    // An empty key would leave nothing after the last slash of the read path, so it is tried only
    // where the key is a query value.
    if (!key.empty()) {
      EXPECT_EQ(get(alice, read_path(key))->status, 400);
    }
    EXPECT_EQ(remove(alice, key)->status, 400);
  }
  // A key decoded once from the path is not decoded again: "%252e%252e" stays "%2e%2e".
  EXPECT_EQ(get(alice, "/api/files/storage/uploads%2F%252e%252e%2Fx")->status, 400);
  EXPECT_EQ(get(alice, "/api/files/storage/..%2Fx")->status, 400);
  // Files are kept under "files" in this directory, so "../x" would have landed here had it been
  // followed.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
}

TEST_F(StoredFiles, BareRandomIdentifierKeysAreAccepted) {
  const std::string key = "V1StGXR8_Z5jdHi6B-myT.pdf";
  // The contentType parameter is left out here, and the upload must still succeed.
  auto uploaded = upload(alice, "/api/files/storage?key=" + key, "%PDF-1.4", "a.pdf");
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->status, 200) << uploaded->body;
  EXPECT_EQ(get(alice, read_path(key))->body, "%PDF-1.4");
}

TEST_F(StoredFiles, NonMembersNeverGetTheBytes) {
  const std::string key = "documents/private.txt";
  ASSERT_EQ(upload(alice, upload_path(key), "secret")->status, 200);

  auto read = get(bob, read_path(key));
  ASSERT_TRUE(read);
  // Bob gets 404 and not 403, so the reply does not tell him that the file exists. Deleting
  // answers the same way.
  EXPECT_EQ(read->status, 404);
  EXPECT_EQ(read->body.find("secret"), std::string::npos);
  EXPECT_EQ(remove(bob, key)->status, 404);
  // Nor may another organisation take the key over.
  auto taken = upload(bob, upload_path(key), "mine now");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 409);
  // The refused upload must not have touched the stored bytes either.
  EXPECT_EQ(get(alice, read_path(key))->body, "secret");
  // Not signed in at all.
  EXPECT_EQ(server->client()->Get(read_path(key))->status, 401);
}

TEST_F(StoredFiles, ProjectUploadsNeedMembershipAndRecordADocument) {
  // Alice joins with a permission set that names only photo viewing, yet the upload under
  // "attachments/" below is expected to succeed.
  Project project = make_project(server->storage(), alice.organisation, "Bridge");
  add_to_project(server->storage(), project, alice.user,
                 {{"photos", nlohmann::json::array({"can_view_photos"})}});
  // Uploads to a project name both the project and its organisation; the last check in this test
  // sends a pair that does not match.
  const std::string scope = "&projectId=" + project.id + "&organisationId=" + alice.organisation.id;
  const std::string key = "attachments/" + project.id + "/spec.txt";

  auto uploaded = upload(alice, upload_path(key, scope), "spec");
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  const std::string document_id = body_of(uploaded)["documentId"];
  auto document = server->storage().find_record(document_id);
  // Two separate checks: this one that the lookup worked, the next that it found a record.
  ASSERT_TRUE(document);
  ASSERT_TRUE(*document);
  EXPECT_EQ((*document)->kind, "document");
  EXPECT_EQ((*document)->project_id, project.id);
  EXPECT_EQ((*document)->body["key"], key);

  // Bob belongs to the organisation but not to the project.
  ASSERT_TRUE(server->storage().put_organisation_member(alice.organisation.id, bob.user.id,
                                                        nlohmann::json::object()));
  // Uploading names the project openly, so the refusal is a plain 403. Reading names only the key,
  // and there the file is reported as not found.
  EXPECT_EQ(upload(bob, upload_path("attachments/x/y.txt", scope), "y")->status, 403);
  EXPECT_EQ(get(bob, read_path(key))->status, 404);
  // A project named with the wrong organisation is not found.
  EXPECT_EQ(upload(alice,
                   upload_path("attachments/x/z.txt", "&projectId=" + project.id +
                                                          "&organisationId=" + bob.organisation.id),
                   "z")
                ->status,
            404);
}

// Alice is an administrator of the project here, so the refusals come from the archived state and
// not from a lack of permission. The message check confirms it.
TEST_F(StoredFiles, ArchivedProjectRefusesUploadsAndDeletes) {
  Project project = make_project(server->storage(), alice.organisation, "Old job");
  add_to_project(server->storage(), project, alice.user);
  const std::string scope = "&projectId=" + project.id + "&organisationId=" + alice.organisation.id;
  const std::string key = "photos/" + project.id + "/a.txt";
  // Stored before archiving, so that there is a file to try to delete and to read afterwards.
  ASSERT_EQ(upload(alice, upload_path(key, scope), "a")->status, 200);
  ASSERT_TRUE(server->storage().set_project_archived(project.id, "2025-01-01T00:00:00.000Z"));

  auto refused = upload(alice, upload_path("photos/" + project.id + "/b.txt", scope), "b");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(body_of(refused)["message"], "This project is archived and can no longer be changed");
  EXPECT_EQ(remove(alice, key)->status, 403);
  EXPECT_EQ(get(alice, read_path(key))->body, "a");  // reading still works
}

TEST_F(StoredFiles, StorageLimitIsPerOrganisation) {
  // With a limit of 10 bytes, the first file uses 6. Five more would make 11 and are refused.
  // Replacing the 6-byte file with 10 bytes adds only 4, which reaches the limit exactly and is
  // allowed.
  ASSERT_TRUE(server->storage().update_organisation_settings(alice.organisation.id,
                                                             {{"storageLimitBytes", 10}}));
  ASSERT_EQ(upload(alice, upload_path("uploads/a.txt"), "123456")->status, 200);
  auto over = upload(alice, upload_path("uploads/b.txt"), "12345");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 403);
  EXPECT_EQ(body_of(over)["error"], "Storage limit exceeded");
  // The refused upload must leave no file behind on disk.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "files/uploads/b.txt"));
  // A body too big to fit is refused before it is received.
  auto big = upload(alice, upload_path("uploads/big.txt"), std::string(100 * 1024, 'b'));
  // 100 KiB is well below the size that brings a 413 in the next test, so the 403 comes from the
  // organisation's limit.
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 403);
  // Replacing a file counts only the difference; other organisations are unaffected.
  EXPECT_EQ(upload(alice, upload_path("uploads/a.txt"), "1234567890")->status, 200);
  // 11 bytes would be too many for alice's organisation, but bob's has no such setting.
  EXPECT_EQ(upload(bob, upload_path("uploads/c.txt"), "12345678901")->status, 200);
}

TEST_F(StoredFiles, UploadsOverTheSizeLimitAre413) {
  // One byte more than 1 MiB.
  auto result = upload(alice, upload_path("uploads/big.bin"), std::string(1024 * 1024 + 1, 'b'));
  // Prints the transport error, in case the connection breaks before the 413 arrives.
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 413);
  EXPECT_EQ(get(alice, read_path("uploads/big.bin"))->status, 404);
}

TEST_F(StoredFiles, UploadWithoutAFileFieldIsRefused) {
  // Built by hand because upload() names its field "file", and this request must not contain one.
  httplib::MultipartFormDataItems items = {{"other", "x", "", ""}};
  auto result =
      server->client()->Post(upload_path("uploads/none.txt"), {{"Cookie", alice.cookie()}}, items);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(body_of(result)["message"], "No file was uploaded");
}

TEST_F(StoredFiles, RestartKeepsFilesSessionsAndOwnership) {
  const std::string key = "uploads/keep.txt";
  ASSERT_EQ(upload(alice, upload_path(key), "kept")->status, 200);
  // The client is connected to the old server. Clearing it makes http() create a new one for the
  // next request.
  http_client.reset();
  server.reset();  // closes the database and stops the server
  // Same directory, so the new server starts from the database and files the first one left.
  server.emplace(dir.path());
  // Uses the cookie from before the restart, so this also shows that the session was kept.
  auto read = get(alice, read_path(key));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
  EXPECT_EQ(read->body, "kept");
  EXPECT_EQ(get(bob, read_path(key))->status, 404);
}

}  // namespace
}  // namespace ostrel::service::testing
