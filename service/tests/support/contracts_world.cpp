/*
 * Prepares the people, permissions and contract settings the tests start from, and builds the
 * paths and bodies they send. SetUp writes memberships straight to storage, then creates the
 * contract types and statuses over HTTP and picks their ids from the creation page. contract_body
 * uses those ids and Carol's membership, so it gives a usable body only after SetUp has finished.
 */
#include "support/contracts_world.hpp"

namespace ostrel::service::testing {

namespace {

// A storage error and a missing membership both come back as "", so the caller has to check for
// it.
std::string membership_of(Storage& storage, const std::string& organisation_id,
                          const std::string& user_id) {
  auto members = storage.list_organisation_users(organisation_id);
  if (members) {
    for (const OrganisationUser& member : *members) {
      if (member.user.id == user_id) {
        return member.id;
      }
    }
  }
  return {};
}

}  // namespace

// A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test runs
// on a half-built world.
void ContractsWorld::SetUp() {
  Storage& storage = server.storage();
  ASSERT_TRUE(storage.put_organisation_member_as(a(), bob.user.id, TemplateKind::member));
  ASSERT_TRUE(storage.put_organisation_member_as(a(), erin.user.id, TemplateKind::member));
  ASSERT_TRUE(storage.put_organisation_member_as(a(), frank.user.id, TemplateKind::member));
  ASSERT_TRUE(storage.put_organisation_member_as(b(), frank.user.id, TemplateKind::member));
  add_to_project(storage, p, alice.user);
  add_to_project(storage, p, bob.user, TemplateKind::member);
  add_to_project(storage, p, frank.user, TemplateKind::member);
  // Erin gets an explicit permission list in place of a template. The inner braces hold two plain
  // strings, which the JSON library reads as an array and not as a key with its value.
  add_to_project(storage, p, erin.user,
                 nlohmann::json{{"contracts", {"can_view_contracts", "can_create_contracts"}}});
  carol_membership = membership_of(storage, b(), carol.user.id);
  frank_membership = membership_of(storage, b(), frank.user.id);
  ASSERT_FALSE(carol_membership.empty());
  // Carol joins P for her own organisation, which makes her a partner there.
  auto carol_member = storage.find_organisation_user(carol_membership);
  ASSERT_TRUE(carol_member && *carol_member);
  std::string member_template;
  auto templates = storage.list_permission_templates(a());
  ASSERT_TRUE(templates);
  // Takes A's own project-level member template, matched by scope and kind because its id differs
  // from run to run.
  for (const PermissionTemplate& found : *templates) {
    if (found.scope == TemplateScope::project && found.kind == TemplateKind::member) {
      member_template = found.id;
    }
  }
  // Passes the membership and not the user, as it is the membership that ties Carol to B. The
  // double star unwraps first the result, then the optional in it.
  ASSERT_TRUE(storage.add_project_people(p.id, {**carol_member}, member_template));

  // The defaults must exist before the creation page is fetched, since the type and status are
  // picked from that page.
  for (const char* kind : {"contract-types", "contract-statuses"}) {
    const ApiReply made =
        api.post("/api/projects/" + p.id + "/contracts/templates/" + kind + "/defaults",
                 {{"organisationId", a()}}, alice.cookie());
    ASSERT_EQ(made.status, 200) << made.text;
  }
  const ApiReply creation = api.get(page("create"), alice.cookie());
  ASSERT_EQ(creation.status, 200) << creation.text;
  for (const nlohmann::json& type : creation.body["contractTypes"]) {
    if (type["contractTypePrefix"] == "SC") {
      subcontract_type = type["id"];
    }
  }
  ASSERT_FALSE(subcontract_type.empty()) << creation.text;
  ASSERT_FALSE(creation.body["contractStatuses"].empty());
  // Any status will do, so the first is taken; the check above makes sure there is one.
  status = creation.body["contractStatuses"][0]["id"];
}

std::string ContractsWorld::page(const std::string& rest) const {
  return "/api/project/" + a() + "/" + p.id + "/contracts/" + rest;
}

std::string ContractsWorld::record(const std::string& contract_id, const std::string& rest) const {
  return "/api/contracts/" + a() + "/" + p.id + "/" + contract_id + rest;
}

// The contact is given by membership id, not user id. The extra braces around the line item make
// "items" an array with one object; without them it would be the object itself. The line comes to
// 10 x 150.5 = 1505.
nlohmann::json ContractsWorld::contract_body(const std::string& title) const {
  return {{"title", title},
          {"contractTypeId", subcontract_type},
          {"contractStatusId", status},
          {"contractedOrganisationId", b()},
          {"contactIds", {carol_membership}},
          {"contractClassification", "cost"},
          {"contractCurrency", "AUD"},
          {"progressClaimFrequency", "monthly"},
          {"items",
           {{{"id", "line-1"},
             {"type", "item"},
             {"itemNumber", "1"},
             {"description", "Slab pour"},
             {"level", 0},
             {"order", 0},
             {"quantity", 10},
             {"rate", 150.5},
             {"unitOfMeasure", "m3"}}}}};
}

std::string ContractsWorld::create(const nlohmann::json& body, const TestAccount& who) {
  const ApiReply reply = api.post("/api/projects/" + p.id + "/contracts", body, who.cookie());
  // A refusal prints the service's log beside the reply, since the reply alone may not tell the
  // cause.
  EXPECT_EQ(reply.status, 200) << reply.text << "\n" << server.log_text();
  if (reply.status != 200) {
    return {};
  }
  return reply.body.value("contractId", "");
}

}  // namespace ostrel::service::testing
