// Distribution groups over HTTPS: they hold only people on their project, another project's
// group is not found, changing them takes the right to add people, and leaving the project
// leaves its groups.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/directory_world.hpp"

namespace ostrel::service::testing {
namespace {

// Exercises distribution groups through their endpoints, using the accounts and project of
// DirectoryWorld. Before each test a group named "Site Leads" is created on project p, and the
// helpers build paths and requests around its id. Members go in by membership id but come out by
// user id, a difference the requests below depend on. Alice makes the changes, while Bob, a plain
// member, reads the list and is refused when he tries to change anything.
constexpr const char* kGroups = "/api/directory/distribution-groups";

class DistributionGroups : public DirectoryWorld {
 protected:
  // Holds the group's id, filled in by SetUp. The paths from at() are wrong until then.
  std::string group;  // "Site Leads" of P

  // The base has to run first, because the request uses its project and Alice's session. The name
  // is sent with spaces around it and must come back trimmed as "Site Leads".
  void SetUp() override {
    DirectoryWorld::SetUp();
    const ApiReply made = api.post(kGroups,
                                   {{"name", "  Site Leads "},
                                    {"description", "Coordination mail"},
                                    {"projectId", p.id},
                                    {"organisationId", alice.organisation.id}},
                                   alice.cookie());
    ASSERT_EQ(made.status, 200) << made.text;
    EXPECT_EQ(made.body["message"], "Distribution group created");
    EXPECT_EQ(made.body["group"]["name"], "Site Leads");
    group = made.body["group"]["id"];
  }

  // The path of the group, with rest appended as it stands, so a suffix has to bring its own
  // slash: at("/members").
  std::string at(const std::string& rest = {}) const {
    return std::string(kGroups) + "/" + group + rest;
  }
  ApiReply add(const std::vector<std::string>& organisation_user_ids, const TestAccount& who) {
    return api.post(at("/members"), {{"organisationUserIds", organisation_user_ids}}, who.cookie());
  }
  // Reads as Bob, which also shows that a plain member may see the groups. It stops being usable
  // once a test takes Bob off the project.
  nlohmann::json listed() {
    const ApiReply reply = api.get(page("distribution-groups"), bob.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["groups"];
  }
};

TEST_F(DistributionGroups, HoldOnlyPeopleOnTheProject) {
  const std::string bob_member = membership_id(bob.organisation.id, bob.user.id);
  const std::string carol_member = membership_id(carol.organisation.id, carol.user.id);
  const ApiReply outsider = add({carol_member}, alice);
  EXPECT_EQ(outsider.status, 400) << outsider.text;
  EXPECT_EQ(add({"no-such-membership"}, alice).status, 404);
  EXPECT_EQ(add({bob_member, carol_member}, alice).status, 400);  // all or nothing
  // Bob's membership was valid in the mixed request, so a count of 0 shows that he was not added
  // before Carol's was refused.
  EXPECT_EQ(listed()[0]["memberCount"], 0);

  const ApiReply added = add({bob_member}, alice);
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body["message"], "1 member added");
  ASSERT_EQ(added.body["addedMembers"].size(), 1u);
  // The request named Bob by his membership id; the reply identifies him by his user id.
  EXPECT_EQ(added.body["addedMembers"][0]["id"], bob.user.id);
  const nlohmann::json groups = listed();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]["memberCount"], 1);
  EXPECT_EQ(groups[0]["members"][0]["organisationUserId"], bob_member);

  // Leaving the project leaves its groups.
  ASSERT_EQ(api.call("DELETE", users(bob.user.id), nullptr, alice.cookie()).status, 200);
  // Read as Alice and not through listed(), because Bob has just lost his access to the project.
  EXPECT_EQ(api.get(page("distribution-groups"), alice.cookie()).body["groups"][0]["memberCount"],
            0);
}

TEST_F(DistributionGroups, AnotherProjectsGroupIsNotFound) {
  // Built directly in storage, since Alice has no access to this project and could not create its
  // group over HTTP.
  Project elsewhere = make_project(server.storage(), carol.organisation, "Elsewhere");
  add_to_project(server.storage(), elsewhere, carol.user);
  DistributionGroup theirs;
  theirs.project_id = elsewhere.id;
  theirs.name = "Their group";
  auto made = server.storage().create_distribution_group(theirs);
  ASSERT_TRUE(made);
  const std::string path = std::string(kGroups) + "/" + made->id;
  const std::string bob_member = membership_id(bob.organisation.id, bob.user.id);

  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  const std::vector<Case> cases = {
      {"PUT", path, {{"name", "Taken over"}}},
      {"POST", path + "/members", {{"organisationUserIds", {bob_member}}}},
      {"DELETE", path + "/members", {{"memberIds", {carol.user.id}}}},
      {"DELETE", path, nullptr},
  };
  for (const Case& c : cases) {
    const ApiReply reply = api.call(c.method, c.path, c.body, alice.cookie());
    EXPECT_EQ(reply.status, 404) << c.method << " " << c.path << ": " << reply.text;
    // An unknown membership is answered with 404 too, so the message is needed to show that the
    // group itself was not found.
    EXPECT_EQ(reply.body["message"], "Distribution group not found");
  }
  auto still = server.storage().find_distribution_group(made->id);
  ASSERT_TRUE(still && *still);
  EXPECT_EQ((*still)->name, "Their group");
  // Nor can a group be made in a project the caller is not on.
  EXPECT_EQ(
      api.post(kGroups, {{"name", "Mine"}, {"projectId", elsewhere.id}}, alice.cookie()).status,
      403);
}

TEST_F(DistributionGroups, ChangesTakeTheRightToAddPeople) {
  const std::string bob_member = membership_id(bob.organisation.id, bob.user.id);
  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  // Bob is on the project and can see the group, so 403 is expected here, not the 404 that hides
  // another project's group.
  const std::vector<Case> cases = {
      {"POST", kGroups, {{"name", "Bob's"}, {"projectId", p.id}}},
      {"PUT", at(), {{"name", "Renamed"}}},
      {"POST", at("/members"), {{"organisationUserIds", {bob_member}}}},
      {"DELETE", at(), nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(api.call(c.method, c.path, c.body, bob.cookie()).status, 403)
        << c.method << " " << c.path;
  }
  // The name is trimmed before it is checked, so one made of spaces counts as missing.
  const ApiReply blank = api.call("PUT", at(), {{"name", "  "}}, alice.cookie());
  EXPECT_EQ(blank.status, 400);
  EXPECT_EQ(blank.body["message"], "Group name is required");

  const ApiReply renamed = api.call("PUT", at(), {{"name", "Leads"}}, alice.cookie());
  ASSERT_EQ(renamed.status, 200) << renamed.text;
  EXPECT_EQ(renamed.body["group"]["name"], "Leads");
  // The update replaces the whole group. SetUp stored "Coordination mail", and leaving the
  // description out of the request clears it.
  EXPECT_EQ(renamed.body["group"]["description"], "");
  ASSERT_EQ(add({bob_member}, alice).status, 200);
  // Removal takes user ids under memberIds, unlike adding, which takes membership ids.
  const ApiReply removed =
      api.call("DELETE", at("/members"), {{"memberIds", {bob.user.id}}}, alice.cookie());
  ASSERT_EQ(removed.status, 200) << removed.text;
  EXPECT_EQ(removed.body["message"], "Member removed");
  EXPECT_EQ(api.call("DELETE", at(), nullptr, alice.cookie()).status, 200);
  EXPECT_TRUE(listed().empty());
}

}  // namespace
}  // namespace ostrel::service::testing
