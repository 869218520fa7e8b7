/*
 * Builds a project with a host, a plain member and a guest organisation, and wraps the directory
 * calls the tests repeat. SetUp writes profiles and project members to storage, but brings in the
 * guest through the same HTTP call that tests use, create_with_director. That call and
 * create_and_add both send member_template, so the template must be found before either is used.
 */
#include "support/directory_world.hpp"

namespace ostrel::service::testing {

void DirectoryWorld::SetUp() {
  Storage& storage = server.storage();
  ASSERT_TRUE(
      storage.update_profile(alice.user.id, {"Alice", "Archer", "Project Manager", "", true}));
  ASSERT_TRUE(storage.update_profile(carol.user.id, {"Carol", "Secret", "Estimator", "", true}));
  add_to_project(storage, p, alice.user);
  add_to_project(storage, p, bob.user, TemplateKind::member);
  auto templates = storage.list_permission_templates(alice.organisation.id);
  ASSERT_TRUE(templates);
  for (const PermissionTemplate& found : *templates) {
    if (found.scope == TemplateScope::project && found.kind == TemplateKind::member) {
      member_template = found.id;
    }
  }
  // Stops here when no template matched; otherwise the requests below would carry an empty
  // template id and fail for a less obvious reason.
  ASSERT_FALSE(member_template.empty());
  // Runs last because it acts as Alice on P and needs the template id. The business number is left
  // empty, and the ids of the new organisation and its director are kept from the reply.
  const ApiReply made = create_with_director(alice, "Guest Concrete", "", "dan@guest.example");
  ASSERT_EQ(made.status, 200) << made.text;
  guest = made.body["organisationId"];
  dan = made.body["directorUserId"];
}

std::string DirectoryWorld::page(const std::string& rest) const {
  return "/api/project/" + alice.organisation.id + "/" + p.id + "/directory/" + rest;
}

std::string DirectoryWorld::users(const std::string& rest) const {
  return "/api/directory/" + p.id + "/users/" + rest;
}

// Only the fields that tests vary are parameters; the last name, job title and template are fixed.
// The raw reply is returned unchecked, so a test can also expect a refusal for `who`.
ApiReply DirectoryWorld::create_and_add(const TestAccount& who, const std::string& email,
                                        const std::string& organisation_id,
                                        const std::string& first_name) {
  return api.post(users("create-and-add"),
                  {{"email", email},
                   {"firstName", first_name},
                   {"lastName", "Park"},
                   {"jobTitle", "Site Engineer"},
                   {"organisationId", organisation_id},
                   {"projectPermissionTemplateId", member_template}},
                  who.cookie());
}

// The director is "Dan Director" whatever the email, and the organisation is always tied to P. As
// in create_and_add, judging the status is left to the caller.
ApiReply DirectoryWorld::create_with_director(const TestAccount& who, const std::string& name,
                                              const std::string& business_number,
                                              const std::string& director_email) {
  return api.post("/api/directory/organisations/create-with-director",
                  {{"organisationName", name},
                   {"organisationDescription", "Formwork and concrete"},
                   {"businessNumber", business_number},
                   {"discipline", "concretor"},
                   {"directorEmail", director_email},
                   {"directorFirstName", "Dan"},
                   {"directorLastName", "Director"},
                   {"directorJobTitle", "Director"},
                   {"projectId", p.id},
                   {"projectPermissionTemplateId", member_template}},
                  who.cookie());
}

std::string DirectoryWorld::membership_id(const std::string& organisation_id,
                                          const std::string& user_id) {
  // A failed listing is treated like a missing membership and also gives "", without failing the
  // test.
  auto members = server.storage().list_organisation_users(organisation_id);
  if (members) {
    for (const OrganisationUser& member : *members) {
      if (member.user.id == user_id) {
        return member.id;
      }
    }
  }
  return {};
}

// Always asks as Alice, whoever made the change under test, so results can be compared before and
// after it.
nlohmann::json DirectoryWorld::people() {
  const ApiReply reply = api.get(page("people"), alice.cookie());
  EXPECT_EQ(reply.status, 200) << reply.text;
  return reply.body["directory"]["users"];
}

}  // namespace ostrel::service::testing
