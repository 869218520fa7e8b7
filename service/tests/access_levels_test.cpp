// Authorisation by the route table: organisation and project membership, permission codes, the
// project belonging to the named organisation, and archived projects refusing writes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/accounts.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Sends HTTPS requests to a running test service under different accounts' cookies and compares
// the status codes, so the rules are tested as a client meets them. The fixture builds three
// accounts, each with its organisation, and two projects; SetUp then hands out the project
// memberships, and status() makes one call. Members are declared in the order they depend on each
// other: the server needs the directory, the accounts need the server, and the projects need the
// accounts' organisations. GoogleTest makes a new fixture for each test, so archiving a project or
// adding a member in one does not reach the next.
class AccessLevels : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  TestAccount owner = make_account(server.storage(), server.sessions(), "owner@example.com");
  TestAccount viewer = make_account(server.storage(), server.sessions(), "viewer@example.com");
  TestAccount outsider = make_account(server.storage(), server.sessions(), "out@example.com");
  Project project = make_project(server.storage(), owner.organisation, "Tower");
  Project elsewhere = make_project(server.storage(), outsider.organisation, "Elsewhere");
  std::unique_ptr<httplib::SSLClient> http = server.client();

  void SetUp() override {
    http->set_keep_alive(true);
    // No permission map is given here, and the tests count on that leaving the owner able to both
    // read and write contracts.
    add_to_project(server.storage(), project, owner.user);
    add_to_project(server.storage(), project, viewer.user,
                   {{"contracts", nlohmann::json::array({"can_view_contracts"})},
                    {"documents", nlohmann::json::array({"can_view_documents"})}});
    // With this membership, a refusal of the owner on `elsewhere` cannot be put down to not being
    // a member of it.
    add_to_project(server.storage(), elsewhere, owner.user);
  }

  // A call that gets no response returns -1, which matches no expected status, so a broken
  // connection fails the comparison instead of dereferencing an empty result.
  int status(const std::string& method, const std::string& path, const TestAccount& who) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = {{"Cookie", who.cookie()}};
    if (method == "POST") {
      request.body = "{}";
      request.set_header("Content-Type", "application/json");
    }
    auto result = http->send(request);
    return result ? result->status : -1;
  }

  std::string contracts(const Organisation& organisation, const Project& of) const {
    return "/api/test/projects/" + organisation.id + "/" + of.id + "/contracts";
  }
};

TEST_F(AccessLevels, ProjectRoutesNeedMembershipAndTheCode) {
  const std::string path = contracts(owner.organisation, project);
  EXPECT_EQ(status("GET", path, owner), 200);
  EXPECT_EQ(status("POST", path, owner), 200);
  EXPECT_EQ(status("GET", path, viewer), 200);
  EXPECT_EQ(status("POST", path, viewer), 403);  // holds the view code only
  EXPECT_EQ(status("GET", path, outsider), 403);
}

TEST_F(AccessLevels, TheProjectMustBelongToTheNamedOrganisation) {
  // The owner is a member of both projects, but `elsewhere` is not the owner organisation's.
  EXPECT_EQ(status("GET", contracts(owner.organisation, elsewhere), owner), 404);
  // The same account and project under the right organisation succeed, so the 404 above comes from
  // the pairing alone.
  EXPECT_EQ(status("GET", contracts(outsider.organisation, elsewhere), owner), 200);
  EXPECT_EQ(status("GET", "/api/test/projects/" + owner.organisation.id + "/nope/contracts", owner),
            404);
}

TEST_F(AccessLevels, ArchivedProjectsAnswerReadsAndRefuseWrites) {
  ASSERT_TRUE(server.storage().set_project_archived(project.id, "2025-01-01T00:00:00.000Z"));
  const std::string path = contracts(owner.organisation, project);
  EXPECT_EQ(status("GET", path, owner), 200);

  // Sent without status(), because the message in the body is checked too and status() returns the
  // code only.
  auto result = server.client()->Post(path, {{"Cookie", owner.cookie()}}, "{}", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 403);
  EXPECT_EQ(nlohmann::json::parse(result->body)["message"],
            "This project is archived and can no longer be changed");
}

TEST_F(AccessLevels, OrganisationRoutesNeedMembershipAndTheCode) {
  const std::string path = "/api/test/organisations/" + owner.organisation.id + "/settings";
  EXPECT_EQ(status("GET", path, owner), 200);
  EXPECT_EQ(status("GET", path, outsider), 403);
  // Until now the viewer belonged to a project only. Joining the organisation with just a
  // directory code makes the 403 below depend on the missing code, not on missing membership.
  ASSERT_TRUE(server.storage().put_organisation_member(
      owner.organisation.id, viewer.user.id,
      {{"directory", nlohmann::json::array({"can_view_directory"})}}));
  EXPECT_EQ(status("GET", path, viewer), 403);
  // An unknown organisation is a 404, while a known one the caller does not belong to is a 403.
  EXPECT_EQ(status("GET", "/api/test/organisations/unknown/settings", owner), 404);
}

}  // namespace
}  // namespace ostrel::service::testing
