// The demo set-up: its stream of fourteen steps, the workspace it leaves (visible in the
// layout), a second call answering with the workspace already made, and a failed set-up leaving
// nothing behind.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Seeds a demo workspace as a newly made user, then checks both the streamed events and what later
// requests and storage reads show of the result. `newcomer` provides the user and session,
// `events_of` turns the streamed text into JSON, and the ids in the final event lead to the
// layout, project and directory that are checked next. One test goes below the endpoint and hands
// the storage a builder that fails halfway, to show that its writes are undone.
class DemoSeed : public ::testing::Test {
 protected:
  // The order of these three matters: the server needs the directory's path and the client needs
  // the server, and destruction runs the other way round.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};

  // A verified user without any organisation yet, signed in.
  std::pair<User, std::string> newcomer(const std::string& email) {
    NewUser fresh;
    fresh.email = email;
    fresh.verified = true;
    User user = *server.storage().create_user(fresh);
    // The session is started directly on the server, so no sign-in request is needed; the string
    // is a ready-made Cookie header value.
    return {user, "ostrel_session=" + server.sessions().start(user.id)->token};
  }

  // The events of a streamed reply, in order.
  static std::vector<nlohmann::json> events_of(const ApiReply& reply) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(reply.text);
    for (std::string line; std::getline(lines, line);) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      if (line.rfind("data: ", 0) == 0) {
        // With exceptions off, a malformed event becomes a discarded value instead of a throw, and
        // the comparisons in the test report it.
        events.push_back(nlohmann::json::parse(line.substr(6), nullptr, false));
      } else {
        // Between events only blank lines are allowed, so any other kind of stream line fails the
        // test.
        EXPECT_EQ(line, "");
      }
    }
    return events;
  }
};

TEST_F(DemoSeed, StreamsEveryStepThenLeavesAWorkspaceTheLayoutShows) {
  const auto [user, cookie] = newcomer("trial@example.com");
  // Without a cookie the request is refused outright, before the signed-in call below starts the
  // set-up.
  EXPECT_EQ(api.post("/api/demo/seed", nlohmann::json::object()).status, 401);

  const ApiReply streamed = api.post("/api/demo/seed", nlohmann::json::object(), cookie);
  ASSERT_EQ(streamed.status, 200) << streamed.text;
  EXPECT_EQ(streamed.header("Content-Type"), "text/event-stream");
  EXPECT_EQ(streamed.header("Cache-Control"), "no-store");
  const auto events = events_of(streamed);
  // Fourteen steps with a start and a completion each make 28 events, and the final "done" is the
  // 29th.
  ASSERT_EQ(events.size(), 29u) << streamed.text;
  for (int step = 1; step <= 14; ++step) {
    // Step 1 sits at indexes 0 and 1 and step 14 at 26 and 27, so steps must run strictly one
    // after another and may not overlap.
    EXPECT_EQ(events[2 * (step - 1)], (nlohmann::json{{"step", step}, {"status", "started"}}));
    EXPECT_EQ(events[2 * step - 1], (nlohmann::json{{"step", step}, {"status", "completed"}}));
  }
  const nlohmann::json& done = events.back();
  ASSERT_EQ(done["status"], "done") << done;
  const std::string organisation_id = done["organisationId"];
  const std::string project_id = done["projectId"];

  const ApiReply layout = api.get("/api/layout", cookie);
  ASSERT_EQ(layout.status, 200);
  const nlohmann::json& header = layout.body["header"];
  // The whole array is compared, so a second organisation or an additional key would fail here.
  EXPECT_EQ(
      header["organisations"],
      nlohmann::json::array(
          {{{"id", organisation_id}, {"name", "Harbour Demo Constructions"}, {"logo", nullptr}}}));
  ASSERT_EQ(header["projects"].size(), 1u);
  EXPECT_EQ(header["projects"][0]["projectId"], project_id);
  EXPECT_EQ(header["projects"][0]["organisationName"], "Harbour Demo Constructions");
  EXPECT_EQ(header["projects"][0]["isArchived"], false);
  // Having no organisation before, the user now works in the demo one, with every right.
  EXPECT_EQ(header["userActiveOrganisation"]["id"], organisation_id);
  EXPECT_EQ(header["userActiveOrganisation"]["accountType"], "host");
  EXPECT_EQ(header["userActiveOrganisation"]["canCreateProjects"], true);

  auto project = server.storage().find_project(project_id);
  // The first check is for a failed read, the second for a project that does not exist.
  ASSERT_TRUE(project && *project);
  EXPECT_EQ((*project)->fields["projectCurrency"], "AUD");
  EXPECT_GT((*project)->fields["projectValue"].get<double>(), 0);
  for (const char* field : {"projectCode", "description", "projectStartDate", "projectEndDate"}) {
    EXPECT_TRUE((*project)->fields[field].is_string()) << field;
  }
  // The dates are compared as text, which gives the order in time only while they are written year
  // first.
  EXPECT_LT((*project)->fields["projectStartDate"].get<std::string>(),
            (*project)->fields["projectEndDate"].get<std::string>());
  // The directory: five subcontractors of their own disciplines, each with its people on the
  // project, beside the demo organisation, and one distribution group.
  const std::string directory =
      "/api/project/" + organisation_id + "/" + project_id + "/directory/";
  const ApiReply companies = api.get(directory + "organisations", cookie);
  ASSERT_EQ(companies.status, 200) << companies.text;
  // Keyed by name so that the checks do not depend on the reply's order; two companies of the same
  // name would collapse into one and show up in the count.
  std::map<std::string, nlohmann::json> by_name;
  for (const nlohmann::json& company : companies.body["organisations"]) {
    by_name[company["name"]] = company;
  }
  // Five trades and the demo organisation account for six of the seven; this test does not name
  // the remaining one.
  ASSERT_EQ(by_name.size(), 7u) << companies.text;
  const std::pair<const char*, const char*> trades[] = {
      {"Coastline Concrete Pty Ltd", "Concrete"},
      {"Bright Spark Electrical", "Electrical"},
      {"Harbourside Plumbing Services", "Hydraulic"},
      {"Summit Scaffolding", "Scaffolding"},
      {"Apex Steel Fabrication", "Structural Steel"}};
  for (const auto& [name, discipline] : trades) {
    // Checked first because `operator[]` on the map would otherwise insert an empty entry for a
    // missing name.
    ASSERT_EQ(by_name.count(name), 1u) << name;
    EXPECT_EQ(by_name[name]["discipline"], discipline) << name;
    EXPECT_EQ(by_name[name]["memberCount"], 2) << name;
    EXPECT_NE(by_name[name]["contactName"], "") << name;
    EXPECT_NE(by_name[name]["phone"], "") << name;
  }
  EXPECT_EQ(by_name["Harbour Demo Constructions"]["memberCount"], 5);
  const ApiReply groups = api.get(directory + "distribution-groups", cookie);
  ASSERT_EQ(groups.status, 200) << groups.text;
  ASSERT_EQ(groups.body["groups"].size(), 1u);
  EXPECT_EQ(groups.body["groups"][0]["memberCount"], 6);

  // The second call answers with the workspace it made; `force` makes another.
  const ApiReply again = api.post("/api/demo/seed", nlohmann::json::object(), cookie);
  // An existing workspace is answered with one plain JSON object instead of a stream, carrying the
  // same ids as the first call.
  EXPECT_EQ(again.body, (nlohmann::json{{"success", true},
                                        {"existing", true},
                                        {"organisationId", organisation_id},
                                        {"projectId", project_id}}));
  const auto forced =
      events_of(api.post("/api/demo/seed?force=1", nlohmann::json::object(), cookie));
  ASSERT_FALSE(forced.empty());
  EXPECT_EQ(forced.back()["status"], "done");
  EXPECT_NE(forced.back()["organisationId"], organisation_id);
  // A forced second workspace is only added: the user goes on working in the first one.
  EXPECT_EQ(api.get("/api/layout", cookie).body["header"]["userActiveOrganisation"]["id"],
            organisation_id);
}

TEST_F(DemoSeed, AUserWithAnOrganisationKeepsItActive) {
  // Unlike `newcomer`, this account comes with an organisation of its own, which is the case being
  // tested.
  const TestAccount account = make_account(server.storage(), server.sessions(), "busy@example.com");
  const auto events =
      events_of(api.post("/api/demo/seed", nlohmann::json::object(), account.cookie()));
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back()["status"], "done");
  const ApiReply layout = api.get("/api/layout", account.cookie());
  // Its own organisation and the demo one. Seeding adds the membership but switches the active
  // organisation only for a user who had none.
  EXPECT_EQ(layout.body["header"]["organisations"].size(), 2u);
  EXPECT_EQ(layout.body["header"]["userActiveOrganisation"]["id"], account.organisation.id);
}

TEST_F(DemoSeed, AFailedSetUpLeavesNothingBehind) {
  const auto [user, cookie] = newcomer("unlucky@example.com");
  // Lives outside the callback so that the id is still at hand once the build has failed.
  std::string organisation_id;
  auto built = server.storage().build_demo_workspace(
      user.id, [&](DemoWriter& writer) -> Result<DemoWorkspace> {
        NewOrganisation organisation;
        organisation.name = "Half Made";
        auto created = writer.create_organisation(organisation);
        if (!created) {
          return created.error();
        }
        organisation_id = created->id;
        if (auto member = writer.put_organisation_member(created->id, user.id, {}); !member) {
          return member.error();
        }
        // The error comes after an organisation and a membership have been written; returning it
        // must undo both.
        return make_error("a later step failed");
      });
  ASSERT_FALSE(built);
  // Proves that the callback got as far as creating the organisation; otherwise the absence
  // checked below would mean nothing.
  ASSERT_FALSE(organisation_id.empty());
  // The dereference unwraps the read itself, so the false value means the organisation was not
  // found. A failed read would not show that.
  EXPECT_FALSE(*server.storage().find_organisation(organisation_id));
  // No workspace may stay on record either, since a later seed call answers with a recorded one
  // instead of building anew.
  EXPECT_FALSE(*server.storage().find_demo_workspace(user.id));
  EXPECT_EQ(api.get("/api/layout", cookie).body["header"]["organisations"].size(), 0u);
}

}  // namespace
}  // namespace ostrel::service::testing
