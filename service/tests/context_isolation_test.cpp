// Organisation and project context across organisations: every call that names an organisation
// or a project refuses another organisation's, and layouts send the set the service enforces.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Runs a real service on a temporary directory and calls it as two accounts, alice and bob, who
// each have an organisation and a project. The tests act through the API client with a session
// cookie, while storage is called directly to prepare data and to read back what a call left
// behind. Bob's records carry marked texts, so a reply to alice can be searched for them. Later
// tests add further memberships to tell the organisation rule apart from the membership rule.
class ContextIsolation : public ::testing::Test {
 protected:
  // Members are built in the order written and destroyed in reverse. The directory must exist
  // before the service opens on it and outlive it, and the accounts must exist before the projects
  // that take their organisations, so these lines cannot be reordered freely.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  Project tower = make_project(server.storage(), alice.organisation, "Tower Alpha");
  Project bridge = make_project(server.storage(), bob.organisation, "Bridge Secret");

  // Makes each owner a member of their own project and gives bob's a project code. The first test
  // searches replies for "Bridge", "SECRET" and "bob@", so a change to these texts must be made
  // there too, or its search would pass without checking anything.
  void SetUp() override {
    add_to_project(server.storage(), tower, alice.user);
    add_to_project(server.storage(), bridge, bob.user);
    ASSERT_TRUE(server.storage().update_project_details(bridge.id, std::nullopt,
                                                        {{"projectCode", "SECRET-1"}}));
  }
};

// Sends each row as alice and then reads bob's records from storage. The second half is needed
// because a route could answer with a refusal after it had already written.
TEST_F(ContextIsolation, EveryRouteNamingAnotherOrganisationRefusesAndLeaksNothing) {
  const std::string a = alice.organisation.id;
  const std::string b = bob.organisation.id;
  const std::string p = bridge.id;
  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  // The rows mismatch in two ways. The pair b and p belongs together but is closed to alice, while
  // a and p joins her own organisation to a project that is not in it. A handler that checked only
  // the organisation would let the second kind through.
  const std::vector<Case> cases = {
      {"GET", "/api/organisation/" + b + "/layout", nullptr},
      {"GET", "/api/organisation/" + b + "/tools", nullptr},
      {"GET", "/api/project/" + b + "/" + p + "/layout", nullptr},
      {"GET", "/api/project/" + a + "/" + p + "/layout", nullptr},
      {"GET", "/api/search?q=Bridge&organisationId=" + b, nullptr},
      {"GET", "/api/search?q=Bridge&organisationId=" + a + "&projectId=" + p, nullptr},
      {"GET", "/api/search?q=Bridge&organisationId=" + b + "&projectId=" + p, nullptr},
      {"PATCH", "/api/organisations/" + b, {{"discipline", "Hacked"}}},
      {"POST", "/api/organisations/" + b + "/settings/address", {{"city", "Hacked"}}},
      {"DELETE", "/api/organisations/image?organisationId=" + b + "&type=logo", nullptr},
      {"GET", "/api/organisations/image/organisations/" + b + "/logo-x.png", nullptr},
      {"GET", "/api/projects/image/projects/" + p + "/photo-x.png", nullptr},
      {"POST", "/api/tool-defaults", {{"organisationId", b}}},
      {"POST", "/api/add-project", {{"organisationId", b}, {"name", "Intruder"}}},
      {"POST", "/api/projects/" + p + "/settings/info", {{"name", "Hacked"}}},
      {"POST", "/api/projects/" + p + "/activate-templates", {{"organisationId", b}}},
      {"POST", "/api/projects/" + p + "/activate-templates", {{"organisationId", a}}},
      {"POST", "/api/settings/profile/organisation/set-active", {{"organisationId", b}}},
  };
  for (const Case& c : cases) {
    const ApiReply reply = api.call(c.method, c.path, c.body, alice.cookie());
    // Either status counts, since a route may forbid the call or treat the record as unknown. A
    // 400 or 500 fails the row, so a malformed request cannot pass for a refusal.
    EXPECT_TRUE(reply.status == 403 || reply.status == 404)
        << c.method << " " << c.path << " -> " << reply.status << " " << reply.text;
    // An error text that quoted the project's name, its code or the owner's address would disclose
    // the record it refuses, so the whole reply is searched, not only its status.
    EXPECT_EQ(reply.text.find("Bridge"), std::string::npos) << c.path;
    EXPECT_EQ(reply.text.find("SECRET"), std::string::npos) << c.path;
    EXPECT_EQ(reply.text.find("bob@"), std::string::npos) << c.path;
  }
  // Nothing of B's changed.
  auto organisation = server.storage().find_organisation(b);
  // The outer test is for the lookup's result and the inner one for the record in it. ASSERT
  // leaves the test here, so the dereferences below have a record to read.
  ASSERT_TRUE(organisation && *organisation);
  EXPECT_EQ((*organisation)->discipline, "");
  EXPECT_FALSE((*organisation)->tool_defaults_created);
  auto project = server.storage().find_project(p);
  ASSERT_TRUE(project && *project);
  EXPECT_EQ((*project)->name, "Bridge Secret");
  auto alice_now = server.storage().find_user(alice.user.id);
  // The last row asked to make b alice's active organisation, so her stored organisation must
  // still be her own.
  EXPECT_EQ((*alice_now)->organisation_id, alice.organisation.id);
}

// Alice is also made a member of a project in bob's organisation. A search that filtered by
// membership alone would then return it, so the test shows that the organisation in the query
// limits the results as well.
TEST_F(ContextIsolation, SearchStaysInsideTheCallersOrganisationAndProjects) {
  // Both organisations hold a project and a person that match the same text.
  Project other_tower = make_project(server.storage(), bob.organisation, "Tower Beta");
  add_to_project(server.storage(), other_tower, bob.user);
  add_to_project(server.storage(), other_tower, alice.user);  // alice is in B's project only
  const std::string path = "/api/search?q=tow&organisationId=" + alice.organisation.id;
  const ApiReply reply = api.get(path, alice.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& projects = reply.body["results"]["projects"];
  // "tow" matches both Tower Alpha and Tower Beta and alice is a member of both, but only the
  // first is in the organisation she asked about.
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0]["title"], "Tower Alpha");
  EXPECT_EQ(projects[0]["url"], "/" + tower.id + "/dashboard");

  const ApiReply people =
      api.get("/api/search?q=example.com&organisationId=" + alice.organisation.id, alice.cookie());
  ASSERT_EQ(people.status, 200);
  // Both addresses contain example.com, and bob even shares Tower Beta with alice. He is left out
  // because he does not belong to the organisation in the query.
  ASSERT_EQ(people.body["results"]["directory"].size(), 1u);
  EXPECT_EQ(people.body["results"]["directory"][0]["id"], alice.user.id);

  // In a project: its members and its directory companies; wildcards are plain text.
  const std::string in_project =
      "/api/search?organisationId=" + alice.organisation.id + "&projectId=" + tower.id + "&q=";
  EXPECT_EQ(
      api.get(in_project + "Test%20User", alice.cookie()).body["results"]["directory"][0]["url"],
      "/directory/people/" + alice.user.id);
  // %25 decodes to a percent sign. In an SQL LIKE pattern two of them would match every row, so
  // empty results show that they are compared as text.
  EXPECT_TRUE(api.get(in_project + "%25%25", alice.cookie()).body["results"].empty());
  // This decodes to the letter t between two spaces. It finds nothing, although a lone t occurs in
  // "Tower Alpha".
  EXPECT_TRUE(api.get(in_project + "%20t%20", alice.cookie()).body["results"].empty());
  // Without an organisation the search has no scope, so it is refused instead of being widened to
  // everything the caller can reach.
  EXPECT_EQ(api.get("/api/search?q=tower", alice.cookie()).status, 400);
}

// Reads the layouts as an administrator and as a plain member, then tries writes as the member.
// The halves belong together: a layout only tells the client what to offer, so the refusals must
// come from the service itself.
TEST_F(ContextIsolation, LayoutsSendTheTemplateSetAndAMemberCannotAdminister) {
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  ASSERT_TRUE(server.storage().put_organisation_member_as(alice.organisation.id, carol.user.id,
                                                          TemplateKind::member));
  // Organisation and project memberships are given separately, each with its own template. Carol
  // needs the first for the organisation layout and this one for the project layout.
  add_to_project(server.storage(), tower, carol.user, TemplateKind::member);

  const ApiReply admin =
      api.get("/api/organisation/" + alice.organisation.id + "/layout", alice.cookie());
  ASSERT_EQ(admin.status, 200) << admin.text;
  EXPECT_EQ(admin.body["organisation"]["name"], alice.organisation.name);
  EXPECT_EQ(admin.body["organisation"]["accountType"], "host");
  EXPECT_EQ(admin.body["organisationAccess"]["templateName"], "Administrator");
  EXPECT_EQ(admin.body["organisationAccess"]["isAdministrator"], true);
  EXPECT_EQ(admin.body["isUsersPrimaryOrganisation"], true);
  EXPECT_EQ(admin.body["isHostOrganisation"], true);
  // The sets are compared as a whole, so a permission added or dropped on one side only fails
  // here.
  EXPECT_EQ(admin.body["orgPermissions"], full_organisation_permissions());
  EXPECT_EQ(admin.body["projects"].size(), 1u);
  EXPECT_EQ(admin.body["organisationPermissionTemplates"].size(), 4u);

  const ApiReply member =
      api.get("/api/organisation/" + alice.organisation.id + "/layout", carol.cookie());
  ASSERT_EQ(member.status, 200);
  EXPECT_EQ(member.body["organisationAccess"]["templateName"], "Member");
  EXPECT_EQ(member.body["isUsersPrimaryOrganisation"], false);
  // The key itself must be absent. A group in which the member holds no permission is left out,
  // not sent as an empty list.
  EXPECT_FALSE(member.body["orgPermissions"].contains("settings"));
  EXPECT_FALSE(member.body["orgPermissions"].contains("user_applications"));
  // Arrays compare by order as well as content, so the service must keep the permissions in this
  // order.
  EXPECT_EQ(member.body["orgPermissions"]["documents"],
            nlohmann::json::array({"can_view_documents", "can_upload_documents"}));

  const ApiReply project =
      api.get("/api/project/" + alice.organisation.id + "/" + tower.id + "/layout", carol.cookie());
  ASSERT_EQ(project.status, 200) << project.text;
  EXPECT_EQ(project.body["project"]["name"], "Tower Alpha");
  EXPECT_EQ(project.body["project"]["organisationName"], alice.organisation.name);
  EXPECT_TRUE(project.body["project"]["archivedAt"].is_null());
  EXPECT_EQ(project.body["projectAccess"]["templateName"], "Member");
  // This is true for carol although her primary organisation is another one, so the flag describes
  // the organisation in the path and not the caller's own.
  EXPECT_EQ(project.body["isHostOrganisation"], true);
  const nlohmann::json& set = project.body["projectPermissions"];
  EXPECT_FALSE(set.contains("settings"));
  EXPECT_EQ(set["directory"],
            nlohmann::json::array({"can_view_directory", "visible_in_directory"}));

  // What the layout leaves out, the service refuses.
  EXPECT_EQ(api.call("PATCH", "/api/organisations/" + alice.organisation.id,
                     {{"discipline", "Civil"}}, carol.cookie())
                .status,
            403);
  EXPECT_EQ(api.call("POST", "/api/projects/" + tower.id + "/settings/info", {{"name", "New"}},
                     carol.cookie())
                .status,
            403);
  // Creating a project is an organisation right, and membership alone does not give it.
  EXPECT_EQ(api.call("POST", "/api/add-project",
                     {{"organisationId", alice.organisation.id}, {"name", "Mine"}}, carol.cookie())
                .status,
            403);
}

// The counts are compared as one object, so an absent key, an extra key or a null in place of 0
// fails. An account with no work waiting still gets every count.
TEST_F(ContextIsolation, RootLayoutCarriesBadgeCounts) {
  const ApiReply reply = api.get("/api/layout", alice.cookie());
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["badgeCounts"], (nlohmann::json{{"pendingApprovalsCount", 0},
                                                       {"openInspectionIssueCount", 0},
                                                       {"pendingSubmittalReviewCount", 0},
                                                       {"myItemsActionRequiredCount", 0}}));
  // Alice administers her active organisation, which is what allows this. Carol's refused
  // add-project call in the layout test is the opposite case.
  EXPECT_EQ(reply.body["header"]["userActiveOrganisation"]["canCreateProjects"], true);
}

}  // namespace
}  // namespace ostrel::service::testing
