// The people on a project over HTTPS: who may look an address up and what they learn, adding a
// new address (an invitation and a pending account that signing up completes), adding people
// who already belong to an organisation, removing people, and the archived state.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/url.hpp"
#include "support/directory_world.hpp"

namespace ostrel::service::testing {
namespace {

// Drives the project directory endpoints over HTTP and checks both the replies and what storage
// holds afterwards. The tests share the accounts and project set up by DirectoryWorld: Alice
// administers project p, Bob is a plain member, Carol is outside it, and guest is the id of a
// second organisation on the project. Requests carry the session cookie of the account that acts.
// Storage is used directly to prepare a state the endpoints would not give, or to confirm that a
// refused request left nothing behind. Tests that follow a person through several steps, such as
// invitation, sign-up, verification and login, depend on the order of those steps.
constexpr const char* kPassword = "Scaffold-Tower-42";

class DirectoryPeople : public DirectoryWorld {
 protected:
  // Asks with Alice's organisation and project whoever the caller is, so two lookups of one
  // address differ only in the cookie. The address is percent-encoded because tests pass spaces
  // and an @ in it. An empty cookie means a caller who is not signed in.
  ApiReply lookup(const std::string& cookie, const std::string& email) {
    return api.get("/api/directory/lookup-user?email=" + percent_encode(email) +
                       "&organisationId=" + alice.organisation.id + "&projectId=" + p.id,
                   cookie);
  }
  // Returns a pointer into the given list, or nullptr when nobody in it has the id. A caller that
  // reads the entry has to keep the list alive, as the invitation test does with its local copy.
  // Each entry needs an "id", since operator[] on a const object must not be given a missing key.
  const nlohmann::json* person(const nlohmann::json& list, const std::string& id) {
    for (const nlohmann::json& entry : list) {
      if (entry["id"] == id) {
        return &entry;
      }
    }
    return nullptr;
  }
  // Serves as the returnTo value. The invitation mail carries it percent-encoded, while the reply
  // to a successful verification gives it back plain.
  std::string dashboard() const { return "/" + alice.organisation.id + "/" + p.id + "/dashboard"; }
};

TEST_F(DirectoryPeople, LookupAnswersOnlyCallersWhoMayAddPeopleToTheProject) {
  struct Case {
    const char* who;
    std::string cookie;
    int status;
  };
  // The same address is looked up in each row, so the status depends on the caller alone: a
  // signed-in caller without the right gets 403, a missing session 401.
  const std::vector<Case> cases = {
      {"project administrator", alice.cookie(), 200},
      {"plain member", bob.cookie(), 403},
      {"outsider", carol.cookie(), 403},
      {"nobody", "", 401},
  };
  for (const Case& c : cases) {
    const ApiReply reply = lookup(c.cookie, "carol@example.com");
    EXPECT_EQ(reply.status, c.status) << c.who << ": " << reply.text;
    // A refusal must not tell whether the address is known. The raw text is searched as well as
    // the fields, so a name or job title inside an error message would also fail the test.
    if (c.status != 200) {
      EXPECT_FALSE(reply.body.contains("exists")) << c.who;
      EXPECT_EQ(reply.text.find("Carol"), std::string::npos) << c.who;
      EXPECT_EQ(reply.text.find("Estimator"), std::string::npos) << c.who;
    }
  }
  // Alice may look people up, so this 400 comes from the malformed address and not from a missing
  // right.
  EXPECT_EQ(lookup(alice.cookie(), "not an address").status, 400);
}

TEST_F(DirectoryPeople, LookupOfAStrangerShowsOnlyTheMembershipsTheCallerCouldUse) {
  // Carol also belongs to the guest company Alice brought onto P.
  ASSERT_TRUE(
      server.storage().put_organisation_member_as(guest, carol.user.id, TemplateKind::member));
  const ApiReply found = lookup(alice.cookie(), " Carol@Example.com ");
  ASSERT_EQ(found.status, 200) << found.text;
  EXPECT_EQ(found.body["exists"], true);
  EXPECT_EQ(found.body["alreadyInProject"], false);
  // Comparing the whole object makes any additional field fail the test, which pins down exactly
  // what a caller learns about a stranger.
  EXPECT_EQ(found.body["user"], (nlohmann::json{{"id", carol.user.id},
                                                {"firstName", "Carol"},
                                                {"lastName", "Secret"},
                                                {"jobTitle", "Estimator"}}));
  // Carol now has two memberships, in her own organisation and in guest, but one entry is expected
  // because her own organisation has no part in the project. The nested braces build an array
  // holding one object.
  EXPECT_EQ(found.body["organisationMemberships"],
            nlohmann::json::array({{{"organisationId", guest}}}));
  // These search the whole reply, so her other organisation and her stored address may not appear
  // under any key. The address was sent with different capitals, and the stored spelling must not
  // come back.
  EXPECT_EQ(found.text.find(carol.organisation.id), std::string::npos);
  EXPECT_EQ(found.text.find(carol.organisation.name), std::string::npos);
  EXPECT_EQ(found.text.find(carol.user.email), std::string::npos);

  EXPECT_EQ(lookup(alice.cookie(), "dan@guest.example").body["alreadyInProject"], true);
  const ApiReply unknown = lookup(alice.cookie(), "nobody@example.com");
  EXPECT_EQ(unknown.body["exists"], false);
  // An unknown address is answered with an explicit null user and a normal reply, so a client can
  // go on to offer an invitation.
  EXPECT_EQ(unknown.body["user"], nullptr);
}

TEST_F(DirectoryPeople, CreateAndAddInvitesANewAddressAndMakesAPendingAccount) {
  const ApiReply added = create_and_add(alice, "  New.Person@Example.com ", guest);
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body["success"], true);
  EXPECT_EQ(added.body["info"], false);
  EXPECT_EQ(added.body["message"], "Invitation sent to new.person@example.com");

  const auto mails = mail_to(server.storage(), "new.person@example.com");
  // Has to stop the test on failure, because the next checks read mails[0].
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].text.find("Harbour Tower"), std::string::npos);
  // The link must bring the invited person to sign-up with the address filled in and then back to
  // this project. Both values are encoded, so the @ becomes %40 and the slashes of the dashboard
  // path do not break the query.
  EXPECT_NE(mails[0].text.find("/auth?mode=signup&email=new.person%40example.com&returnTo=" +
                               percent_encode(dashboard())),
            std::string::npos)
      << mails[0].text;

  auto user = server.storage().find_user_by_email("new.person@example.com");
  // There are two layers to test: the outer value says that the query worked, the inner one that
  // an account was found.
  ASSERT_TRUE(user && *user);
  EXPECT_FALSE((*user)->verified);
  // An empty inner value means that no password is stored. The account exists so that it can be
  // listed and given a template, but nobody can log in to it with a password yet.
  EXPECT_FALSE(*server.storage().password_hash_of((*user)->id));
  // The new account belongs to the organisation named in the request, not to that of Alice, who
  // sent the invitation.
  EXPECT_EQ((*user)->organisation_id, guest);

  const nlohmann::json listed = people();
  const nlohmann::json* nina = person(listed, (*user)->id);
  ASSERT_NE(nina, nullptr) << listed;
  EXPECT_EQ((*nina)["accountPending"], true);
  EXPECT_EQ((*nina)["permissionTemplateName"], "Member");
  EXPECT_EQ((*nina)["organisation"]["name"], "Guest Concrete");
  EXPECT_EQ((*nina)["organisationUserStatus"], "active");
  // The list gives the membership id next to the user id because other calls, such as adding
  // members to a distribution group, take the membership id.
  EXPECT_EQ((*nina)["organisationUserId"], membership_id(guest, (*user)->id));

  // A second time changes nothing and says so.
  const ApiReply again = create_and_add(alice, "new.person@example.com", guest, "Other");
  EXPECT_EQ(again.body["info"], true);
  EXPECT_EQ(again.body["message"], "User is already in this project");
  EXPECT_EQ(mail_to(server.storage(), "new.person@example.com").size(), 1u);
  // The repeated request sent "Other" as the first name. Still finding "Nina" shows that the
  // stored account was not overwritten.
  EXPECT_EQ((*server.storage().find_user((*user)->id))->first_name, "Nina");
}

TEST_F(DirectoryPeople, CreateAndAddRefusesOrganisationsAndTemplatesOutsideTheCallersChoice) {
  struct Case {
    const char* what;
    std::string organisation_id;
    std::string template_id;
    int status;
  };
  // Supplies a template id that really exists but belongs to Carol's organisation, so that row
  // tests ownership and not an unknown id.
  auto other = server.storage().list_permission_templates(carol.organisation.id);
  ASSERT_TRUE(other && !other->empty());
  // Each row spoils one of the two values and keeps the other usable, so the expected status can
  // be traced to a single cause. A foreign organisation is a matter of rights (403); a foreign or
  // empty template is bad input (400).
  const std::vector<Case> cases = {
      {"an organisation not on the project", carol.organisation.id, member_template, 403},
      {"another organisation's template", guest, other->back().id, 400},
      {"no organisation", "", member_template, 400},
      {"no template", guest, "", 400},
  };
  for (const Case& c : cases) {
    const ApiReply reply = api.post(users("create-and-add"),
                                    {{"email", "someone@example.com"},
                                     {"firstName", "Some"},
                                     {"organisationId", c.organisation_id},
                                     {"projectPermissionTemplateId", c.template_id}},
                                    alice.cookie());
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
  }
  // All the rows use the same address, so one check after the loop covers them: no refused request
  // may have created the account or sent mail before it failed.
  EXPECT_FALSE(*server.storage().find_user_by_email("someone@example.com"));
  EXPECT_TRUE(mail_to(server.storage(), "someone@example.com").empty());
}

TEST_F(DirectoryPeople, TheInvitedAddressSigningUpLandsInTheProjectWithItsTemplate) {
  ASSERT_EQ(create_and_add(alice, "nina@example.com", guest).status, 200);
  const ApiReply signed_up =
      api.post("/api/auth/signup",
               {{"email", "nina@example.com"}, {"password", kPassword}, {"returnTo", dashboard()}});
  ASSERT_EQ(signed_up.status, 200) << signed_up.text;
  // Sign-up leads to the verification page even though a returnTo was sent. The dashboard comes
  // back only in the reply to the verification below.
  EXPECT_EQ(signed_up.body["redirectTo"], "/auth/verify-email?email=nina%40example.com");

  // The password counts only once the code proves the address.
  EXPECT_EQ(
      api.post("/api/auth/login", {{"email", "nina@example.com"}, {"password", kPassword}}).status,
      400);
  const auto mails = mail_to(server.storage(), "nina@example.com");
  ASSERT_EQ(mails.size(), 2u);  // the invitation, then the code
  // The code is taken from the last mail, which relies on mail_to listing the oldest first: the
  // invitation at the front, the code at the back.
  const std::string code = code_in(mails.back().text);
  ASSERT_EQ(code.size(), 6u);
  const ApiReply verified =
      api.post("/api/auth/verify-email", {{"email", "nina@example.com"}, {"token", code}});
  ASSERT_EQ(verified.status, 200) << verified.text;
  EXPECT_EQ(verified.body["redirectTo"], dashboard());
  const std::string cookie = verified.session_cookie();
  ASSERT_FALSE(cookie.empty());

  // Uses the session from the verification directly. The template chosen in the invitation must
  // already apply, with no further step by Alice.
  const ApiReply layout =
      api.get("/api/project/" + alice.organisation.id + "/" + p.id + "/layout", cookie);
  ASSERT_EQ(layout.status, 200) << layout.text;
  EXPECT_EQ(layout.body["projectAccess"]["templateId"], member_template);
  EXPECT_EQ(layout.body["projectAccess"]["templateName"], "Member");
  // Checks one right the Member template grants and one it withholds, so a template that gave
  // everything or nothing would fail.
  const nlohmann::json& directory = layout.body["projectPermissions"]["directory"];
  EXPECT_NE(std::find(directory.begin(), directory.end(), "can_view_directory"), directory.end());
  EXPECT_EQ(std::find(directory.begin(), directory.end(), "can_add_people"), directory.end());
  // This is the same login that was refused with 400 before the verification.
  EXPECT_EQ(
      api.post("/api/auth/login", {{"email", "nina@example.com"}, {"password", kPassword}}).status,
      200);
}

TEST_F(DirectoryPeople, AddsPeopleOfTheCallersOrganisationsByTheirMembership) {
  ASSERT_TRUE(
      server.storage().put_organisation_member_as(guest, carol.user.id, TemplateKind::member));
  // One person has a separate membership id for each organisation. The endpoint takes these ids,
  // so the choice of id decides through which organisation Carol would be added.
  const std::string in_guest = membership_id(guest, carol.user.id);
  const std::string in_own = membership_id(carol.organisation.id, carol.user.id);

  const ApiReply candidates = api.get(page("people/add"), alice.cookie());
  ASSERT_EQ(candidates.status, 200) << candidates.text;
  // Carol is the one candidate, offered through guest. Her other membership must not show up
  // anywhere in the reply.
  ASSERT_EQ(candidates.body["users"].size(), 1u) << candidates.text;
  EXPECT_EQ(candidates.body["users"][0]["organisationUserId"], in_guest);
  EXPECT_EQ(candidates.text.find(carol.organisation.id), std::string::npos);

  auto add = [&](const std::string& id) {
    return api.post(users("add"),
                    {{"userOrgUserIds", {id}}, {"projectPermissionTemplateId", member_template}},
                    alice.cookie());
  };
  // A membership outside Alice's organisations is reported as not found. It is tried before the
  // successful add, while Carol is still off the project, so the refusal cannot be the "already in
  // this project" answer.
  EXPECT_EQ(add(in_own).status, 404);
  const ApiReply added = add(in_guest);
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body["type"], "success");
  EXPECT_EQ(added.body["message"], "User added to project successfully");
  const ApiReply again = add(in_guest);
  EXPECT_EQ(again.body["type"], "info");
  EXPECT_EQ(again.body["message"], "User is already in this project");
  // Bob is on the project but may not add people, so even the list of candidates is closed to him.
  EXPECT_EQ(api.get(page("people/add"), bob.cookie()).status, 403);
}

TEST_F(DirectoryPeople, ARemovedPersonsNextProjectRequestIsRefused) {
  const std::string layout = "/api/project/" + alice.organisation.id + "/" + p.id + "/layout";
  // Shows that Bob had access to begin with. Without this, the 403 replies after the removal would
  // prove nothing.
  ASSERT_EQ(api.get(layout, bob.cookie()).status, 200);
  const ApiReply removed = api.call("DELETE", users(bob.user.id), nullptr, alice.cookie());
  ASSERT_EQ(removed.status, 200) << removed.text;
  EXPECT_EQ(removed.body["message"], "User removed from project");
  // Bob keeps using the cookie he had before. His session still counts, so the replies are 403 and
  // not 401, and access has to be checked on each request instead of being remembered from
  // sign-in.
  for (const std::string& path : {layout, page("people"), page("organisations")}) {
    EXPECT_EQ(api.get(path, bob.cookie()).status, 403) << path;
  }
  EXPECT_EQ(person(people(), bob.user.id), nullptr);
}

TEST_F(DirectoryPeople, OnlyHoldersOfTheRemovalRightRemovePeopleAndAProjectKeepsAnAdministrator) {
  struct Case {
    const char* what;
    // A reference to an account of the fixture, which outlives the table of cases.
    const TestAccount& who;
    std::string user_id;
    int status;
  };
  // Each row breaks a different rule. In the last one Alice does hold the removal right, but
  // taking herself off would leave the project without an administrator, hence 400 instead of 403.
  const std::vector<Case> cases = {
      {"a plain member", bob, alice.user.id, 403},
      {"an outsider", carol, bob.user.id, 403},
      {"someone not on the project", alice, carol.user.id, 404},
      {"the last administrator", alice, alice.user.id, 400},
  };
  for (const Case& c : cases) {
    const ApiReply reply = api.call("DELETE", users(c.user_id), nullptr, c.who.cookie());
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
  }
  // Checked after all the rows, so a removal that answered with an error but still took effect
  // would be noticed.
  EXPECT_TRUE(*server.storage().find_project_member(p.id, alice.user.id));
  EXPECT_TRUE(*server.storage().find_project_member(p.id, bob.user.id));
}

TEST_F(DirectoryPeople, AnArchivedProjectRefusesEveryDirectoryWrite) {
  // The group has to be made before the project is archived, because creating one is among the
  // writes refused afterwards. Its id is needed for the paths that change, fill, empty and delete
  // a group.
  const ApiReply group = api.post("/api/directory/distribution-groups",
                                  {{"name", "Leads"}, {"projectId", p.id}}, alice.cookie());
  ASSERT_EQ(group.status, 200) << group.text;
  const std::string groups =
      "/api/directory/distribution-groups/" + group.body["group"]["id"].get<std::string>();
  const std::string bob_in_own = membership_id(bob.organisation.id, bob.user.id);
  ASSERT_TRUE(server.storage().set_project_archived(p.id, std::string("2026-01-01T00:00:00Z")));

  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  // Alice administers the project and the bodies are filled in as for a normal request, so the
  // archived state is what remains to refuse them. A new write endpoint of the directory needs a
  // row here.
  const std::vector<Case> cases = {
      {"POST",
       users("create-and-add"),
       {{"email", "late@example.com"},
        {"firstName", "Late"},
        {"organisationId", guest},
        {"projectPermissionTemplateId", member_template}}},
      {"POST",
       users("add"),
       {{"userOrgUserIds", {bob_in_own}}, {"projectPermissionTemplateId", member_template}}},
      {"DELETE", users(bob.user.id), nullptr},
      {"POST",
       "/api/directory/organisations/create-with-director",
       {{"organisationName", "Late Steel"},
        {"directorEmail", "steel@example.com"},
        {"directorFirstName", "Sam"},
        {"projectId", p.id},
        {"projectPermissionTemplateId", member_template}}},
      {"POST", "/api/directory/distribution-groups", {{"name", "More"}, {"projectId", p.id}}},
      {"PUT", groups, {{"name", "Renamed"}}},
      {"POST", groups + "/members", {{"organisationUserIds", {bob_in_own}}}},
      {"DELETE", groups + "/members", {{"memberIds", {bob.user.id}}}},
      {"DELETE", groups, nullptr},
  };
  for (const Case& c : cases) {
    const ApiReply reply = api.call(c.method, c.path, c.body, alice.cookie());
    EXPECT_EQ(reply.status, 403) << c.method << " " << c.path << ": " << reply.text;
    // The status alone would not be enough, since a missing right also gives 403. The message
    // shows that the archived state caused the refusal.
    EXPECT_EQ(reply.body["message"], "This project is archived and can no longer be changed")
        << c.method << " " << c.path;
  }
  EXPECT_FALSE(*server.storage().find_user_by_email("late@example.com"));
  EXPECT_TRUE(*server.storage().find_project_member(p.id, bob.user.id));
  // Reading still works: archiving closes the project to changes, not to its people.
  EXPECT_EQ(api.get(page("people"), alice.cookie()).status, 200);
}

}  // namespace
}  // namespace ostrel::service::testing
