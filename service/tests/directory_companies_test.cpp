// Companies in the directory over HTTPS: the project's organisations are real organisations
// (guests brought on with their director, and the organisations of its people), a guest
// organisation's business number is compared however it was typed, and an organisation's own
// members are listed, added and removed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/url.hpp"
#include "support/directory_world.hpp"

namespace ostrel::service::testing {
namespace {

// Checks which organisations a project's directory shows and to whom, how a company is brought on
// together with its director, and how an organisation's own member list changes. The accounts, the
// project and the guest organisation come from the base fixture. Requests run as one of those
// accounts, refusals are judged by status, and lasting effects are read back from the server's
// storage. Where a request is refused, the tests also look for traces it must not leave, such as a
// name in the reply or a new user.
class DirectoryCompanies : public DirectoryWorld {
 protected:
  // Returns a pointer into the caller's list, so the reply holding that list must stay alive while
  // the result is used. Null means that no entry has the name; among several the first wins.
  static const nlohmann::json* named(const nlohmann::json& list, const std::string& name) {
    for (const nlohmann::json& entry : list) {
      if (entry["name"] == name) {
        return &entry;
      }
    }
    return nullptr;
  }
};

TEST_F(DirectoryCompanies, TheProjectsOrganisationsAreTheCompaniesOfItsPeople) {
  const ApiReply reply = api.get(page("organisations"), bob.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& organisations = reply.body["organisations"];
  // Alice's and Bob's own organisations, and the guest brought on with its director.
  ASSERT_EQ(organisations.size(), 3u) << organisations;
  EXPECT_NE(named(organisations, alice.organisation.name), nullptr);
  EXPECT_NE(named(organisations, bob.organisation.name), nullptr);
  // Carol takes no part in the project, so her organisation must not appear merely because it
  // exists on the server.
  EXPECT_EQ(named(organisations, carol.organisation.name), nullptr);

  const nlohmann::json* company = named(organisations, "Guest Concrete");
  ASSERT_NE(company, nullptr);
  EXPECT_EQ((*company)["id"], guest);
  EXPECT_EQ((*company)["description"], "Formwork and concrete");
  EXPECT_EQ((*company)["discipline"], "concretor");
  // An unset logo is present as null, whereas the accounting link below must be absent as a key
  // altogether.
  EXPECT_EQ((*company)["logoUrl"], nullptr);
  EXPECT_FALSE(company->contains("accountingLink"));
  EXPECT_EQ((*company)["memberCount"], 1);
  ASSERT_EQ((*company)["members"].size(), 1u);
  EXPECT_EQ((*company)["members"][0]["id"], dan);
  EXPECT_EQ((*company)["members"][0]["firstName"], "Dan");
  EXPECT_EQ((*company)["contactName"], "Dan Director");
  EXPECT_EQ((*company)["email"], "dan@guest.example");
  for (const char* field :
       {"businessNumber", "phone", "city", "state", "country", "createdAt", "dateCreated"}) {
    // Only the presence of the keys is checked; their values may be null.
    EXPECT_TRUE(company->contains(field)) << field;
  }

  // Without the directory's view code, or outside the project, nothing is listed.
  TestAccount viewer = make_account(server.storage(), server.sessions(), "viewer@example.com");
  // The viewer is on the project but holds only a contracts permission, while Carol is not on it
  // at all, so the loop covers both grounds for refusal.
  add_to_project(server.storage(), p, viewer.user,
                 nlohmann::json{{"contracts", {"can_view_contracts"}}});
  for (const TestAccount* who : {&viewer, &carol}) {
    const ApiReply refused = api.get(page("organisations"), who->cookie());
    EXPECT_EQ(refused.status, 403) << who->user.email;
    // The refusal's text must not give away a company name either.
    EXPECT_EQ(refused.text.find("Guest Concrete"), std::string::npos);
  }

  // The navigation search finds the same companies.
  const ApiReply found = api.get(
      "/api/search?organisationId=" + alice.organisation.id + "&projectId=" + p.id + "&q=concrete",
      alice.cookie());
  ASSERT_EQ(found.status, 200) << found.text;
  ASSERT_EQ(found.body["results"]["directory"].size(), 1u) << found.text;
  // The lowercase query finds the guest, and the result links to it by organisation id.
  EXPECT_EQ(found.body["results"]["directory"][0]["url"], "/directory/organisations/" + guest);
}

TEST_F(DirectoryCompanies, CreateWithDirectorFindsTheDuplicateHoweverTheNumberIsTyped) {
  const ApiReply first = create_with_director(alice, "Coastline Concrete Pty Ltd", "41 602 118 953",
                                              "a@coast.example");
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body["message"],
            "Organisation \"Coastline Concrete Pty Ltd\" created successfully");
  const std::string coastline = first.body["organisationId"];

  // Each spelling comes down to the same digits, 41602118953, once spaces, hyphens and dots are
  // dropped.
  for (const char* typed :
       {"41602118953", "41-602-118-953", "41.602.118.953", " 41 602-118.953 "}) {
    // The name and the director's address differ from the first company's, so the 409 can come
    // only from the number.
    const ApiReply again =
        create_with_director(alice, std::string("Other name ") + typed, typed, "b@coast.example");
    EXPECT_EQ(again.status, 409) << typed << ": " << again.text;
    EXPECT_EQ(again.body["success"], false);
    // The name "zzz" fits no company here, so the single hit is owed to the number. The number is
    // percent-encoded because some spellings contain spaces.
    const ApiReply search =
        api.get("/api/organisations/search?name=zzz&includeUserOrgs=true&businessNumber=" +
                    percent_encode(typed),
                alice.cookie());
    ASSERT_EQ(search.status, 200) << search.text;
    ASSERT_EQ(search.body["organisations"].size(), 1u) << typed;
    EXPECT_EQ(search.body["organisations"][0]["id"], coastline);
  }
  // The refused creations must not leave the director's account behind.
  EXPECT_FALSE(*server.storage().find_user_by_email("b@coast.example"));

  // "1-2" is three characters as typed but only two digits, so the minimum length applies after
  // the separators are removed.
  const ApiReply short_number = create_with_director(alice, "Tiny", "1-2", "c@coast.example");
  EXPECT_EQ(short_number.status, 400);
  EXPECT_EQ(short_number.body["message"], "Business number must be at least 3 characters");
  // A plain member may not bring companies onto the project.
  EXPECT_EQ(create_with_director(bob, "Bobs Steel", "", "d@coast.example").status, 403);
}

TEST_F(DirectoryCompanies, AnOrganisationListsAddsAndRemovesItsOwnMembers) {
  const std::string h = alice.organisation.id;
  const ApiReply members = api.get("/api/organisation/" + h + "/directory", alice.cookie());
  ASSERT_EQ(members.status, 200) << members.text;
  ASSERT_EQ(members.body["users"].size(), 1u);
  EXPECT_EQ(members.body["users"][0]["permissionTemplateName"], "Administrator");

  // Bob works on H's project without belonging to H: a candidate; Carol is not.
  const ApiReply candidates = api.get("/api/organisation/" + h + "/directory/add", alice.cookie());
  ASSERT_EQ(candidates.status, 200) << candidates.text;
  std::vector<std::string> ids;
  for (const nlohmann::json& user : candidates.body["users"]) {
    ids.push_back(user["id"]);
  }
  EXPECT_NE(std::find(ids.begin(), ids.end(), bob.user.id), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), carol.user.id), ids.end());

  const std::string add = "/api/directory/organisations/" + h + "/users/add";
  // Someone who is not a candidate is answered as not found, even though Carol has an account on
  // the server.
  EXPECT_EQ(api.post(add, {{"userId", carol.user.id}}, alice.cookie()).status, 404);
  // The endpoint takes a list in `userIds` as well as a single `userId`; an empty list gets a
  // message of its own.
  EXPECT_EQ(api.post(add, {{"userIds", nlohmann::json::array()}}, alice.cookie()).body["message"],
            "Please select at least one user to add");
  // Bob is a valid candidate, as Alice's request below shows, but may not add himself.
  EXPECT_EQ(api.post(add, {{"userId", bob.user.id}}, bob.cookie()).status, 403);
  const ApiReply added = api.post(add, {{"userId", bob.user.id}}, alice.cookie());
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body["type"], "success");
  EXPECT_EQ(added.body["message"], "User added to organisation successfully");
  EXPECT_TRUE(*server.storage().find_organisation_member(h, bob.user.id));

  const std::string remove = "/api/directory/organisations/" + h + "/users/";
  // Bob is a member by now, and membership alone does not let him remove others.
  EXPECT_EQ(api.call("DELETE", remove + alice.user.id, nullptr, bob.cookie()).status, 403);
  // Alice gets 400 and not 403: she may remove members, as the next line shows, but not herself.
  EXPECT_EQ(api.call("DELETE", remove + alice.user.id, nullptr, alice.cookie()).status, 400);
  EXPECT_EQ(api.call("DELETE", remove + bob.user.id, nullptr, alice.cookie()).status, 200);
  EXPECT_FALSE(*server.storage().find_organisation_member(h, bob.user.id));
}

}  // namespace
}  // namespace ostrel::service::testing
