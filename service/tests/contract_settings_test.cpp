// A contract's settings tab over HTTPS: every action's outcome and texts, the host-only rule,
// partner policies under cross-organisation access, contacts of the contracted organisation,
// workflow template choices, execution decisions, the organisation users list and archived
// projects.

#include <algorithm>

#include "support/contract_settings_world.hpp"
#include "workflows/workflow_engine.hpp"

namespace ostrel::service::testing {
namespace {

// Posts settings actions to a contract and checks the status, the message, the stored row and the
// events that follow. The shared world supplies the accounts, the contracts and act(), through
// which alice speaks for the host and carol for the partner. Within a test the calls build on each
// other: access is switched on before a partner sees anything, and a contact is added before a
// move can drop it. Stores opened on the server's own storage read back what the calls wrote. An
// ActionCase holds one call of the first test with its expected answer.
struct ActionCase {
  const char* name;
  nlohmann::json body;
  int status;
  std::string message;
};

// The rows run in order against one contract, so the table is a script and not a set of
// independent cases. "compliance twice" needs the row before it, and the checks after the loop
// read the combined result.
TEST_F(ContractSettingsWorld, EachActionAnswersItsTextAndWritesOneEventWhenItSucceeds) {
  // One template of the progress claim kind serves two rows: it is refused for variations and
  // accepted for claims, which shows that the kind is checked and not just the id.
  const std::string claim_template = workflow_template("progress_claim", {&alice.user});
  // A refused row breaks a single rule, so its message identifies that rule. For example, "sc-002"
  // clashes with D's number although the case differs, 2025-02-30 has the right form but is no
  // calendar day, and 150 is a number outside 0 to 100.
  const std::vector<ActionCase> cases = {
      {"short title",
       {{"action", "update-details"}, {"title", "X"}},
       400,
       "Title must be at least 2 characters."},
      {"inactive type",
       {{"action", "update-details"}, {"contractTypeId", "nope"}},
       400,
       "Please select a contract type"},
      {"number of D in another case",
       {{"action", "update-details"}, {"contractNumber", "sc-002"}},
       409,
       "A contract with this number already exists"},
      {"details",
       {{"action", "update-details"},
        {"title", "Formwork package"},
        {"contractNumber", "SC-010"},
        {"contractTypeId", other_type},
        {"notes", ""}},
       200,
       "Contract details updated"},
      {"impossible date",
       {{"action", "update-dates"}, {"startDate", "2025-02-30"}},
       400,
       "Please select a valid date."},
      {"dates",
       {{"action", "update-dates"},
        {"startDate", "2025-02-03"},
        {"contractExecutionDate", "2025-02-01"}},
       200,
       "Contract dates updated"},
      {"rate above 100",
       {{"action", "update-retention"}, {"retentionInitialRate", "150"}},
       400,
       "Initial retention rate must be between 0 and 100"},
      {"retention",
       {{"action", "update-retention"},
        {"retentionBasis", "max_value"},
        {"retentionInitialRate", "5"},
        {"retentionMaxValue", "25000"}},
       200,
       "Retention configuration updated"},
      {"unknown flag",
       {{"action", "update-flags"}, {"flag", "isSecret"}, {"value", true}},
       400,
       "Unknown setting"},
      {"flag",
       {{"action", "update-flags"}, {"flag", "isPrivate"}, {"value", true}},
       200,
       "Contract settings updated"},
      {"unknown compliance type",
       {{"action", "add-compliance"}, {"complianceTypeId", "nope"}},
       400,
       "Please select a compliance type"},
      {"compliance",
       {{"action", "add-compliance"}, {"complianceTypeId", compliance_type}},
       200,
       "Compliance requirement added"},
      {"compliance twice",
       {{"action", "add-compliance"}, {"complianceTypeId", compliance_type}},
       409,
       "This compliance requirement already exists"},
      {"claim template for variations",
       {{"action", "update-variation-workflow-template"},
        {"variationWorkflowTemplateId", claim_template}},
       400,
       "Workflow template not found"},
      {"claim template",
       {{"action", "update-claim-workflow-template"}, {"claimWorkflowTemplateId", claim_template}},
       200,
       "Progress claim workflow template updated"},
      {"no execution template",
       {{"action", "update-execution-workflow-template"}, {"executionWorkflowTemplateId", nullptr}},
       200,
       "Contract execution workflow template updated"},
      {"unknown contact",
       {{"action", "remove-contact"}, {"contactId", "nope"}},
       404,
       "Contact not found"},
      {"unknown action", {{"action", "rename"}}, 400, "Unknown action"},
  };
  for (const ActionCase& test : cases) {
    // Adds the row's name to a failure reported inside this pass of the loop, since the line
    // number would be the same for all rows.
    SCOPED_TRACE(test.name);
    // Counted afresh for each row, because the successful rows before it have already added
    // events.
    const std::size_t before = events(c).size();
    const ApiReply reply = act(alice, test.body);
    EXPECT_EQ(reply.status, test.status) << reply.text;
    EXPECT_EQ(reply.body.value("message", ""), test.message);
    // A success must add exactly one event and a refusal none. With 3 events before a row, a 200
    // must leave 4 and a 400 must leave 3.
    EXPECT_EQ(events(c).size(), before + (test.status == 200 ? 1 : 0));
  }
  // Read once after the loop, so a value left behind by a refused row would show as well: the
  // start date is 3 February, not the impossible 30th, and the type is other_type, not "nope".
  const ContractRow changed = row(c);
  EXPECT_EQ(changed.title, "Formwork package");
  EXPECT_EQ(changed.contract_number, "SC-010");
  EXPECT_EQ(changed.contract_type_id, other_type);
  EXPECT_EQ(changed.start_date, "2025-02-03");
  EXPECT_EQ(changed.retention_basis, "max_value");
  EXPECT_EQ(changed.retention_max_value, "25000");
  EXPECT_TRUE(changed.is_private);
  EXPECT_EQ(changed.claim_workflow_template_id, claim_template);
  // The only variation template offered was of the wrong kind, so this stays empty while the claim
  // template above is set.
  EXPECT_FALSE(changed.variation_workflow_template_id);
  // Fields the details action was not sent keep their values.
  EXPECT_EQ(changed.contract_status_id, contract_status);
  EXPECT_EQ(changed.contracted_organisation_id, b());
}

// Cross-organisation access is switched on first. Without it the contract would be unknown to
// carol and she would get 404 instead of the texts checked here.
TEST_F(ContractSettingsWorld, PartnersAreToldWhichHostOnlyChangeTheyTried) {
  ASSERT_EQ(
      act(alice,
          {{"action", "update-flags"}, {"flag", "crossOrganisationAccessEnabled"}, {"value", true}})
          .status,
      200);
  // Each pair is an action and the end of the sentence it is refused with. Adding and removing
  // compliance share one ending, and add-contact has the same general text as update-flags.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"update-details", "update contract details"},
      {"update-dates", "update contract dates"},
      {"update-retention", "update retention settings"},
      {"update-policy", "update policies"},
      {"add-compliance", "modify compliance requirements"},
      {"remove-compliance", "modify compliance requirements"},
      {"update-claim-workflow-template", "update workflow templates"},
      {"update-flags", "update these settings"},
      {"add-contact", "update these settings"},
      {"delete-contract", "delete contracts"},
  };
  for (const auto& [action, what] : cases) {
    // The body holds the action alone, without the fields it would need. A 403 in place of a 400
    // shows that the host rule is applied before the fields are checked.
    const ApiReply reply = act(carol, {{"action", action}});
    EXPECT_EQ(reply.status, 403) << action << ": " << reply.text;
    EXPECT_EQ(reply.body.value("message", ""), "Only the host organisation can " + what) << action;
  }
  // Seeing the contract does not open its settings: reading the page is refused too, not only the
  // changes.
  const ApiReply page =
      api.get("/api/project/" + a() + "/" + p.id + "/contracts/" + c + "/settings", carol.cookie());
  EXPECT_EQ(page.status, 403);
  // A contract the partner cannot see stays unknown, whatever the action.
  EXPECT_EQ(act(carol, {{"action", "update-details"}}, d).status, 404);
  EXPECT_EQ(row(c).contract_number, "SC-001");
}

// Switches access on, off and on again, then edits the partner's policy in both states. The second
// switch-on must not add another policy for the same organisation.
TEST_F(ContractSettingsWorld, PartnerAccessMakesOnePolicyAndVariationsWaitForIt) {
  const auto switch_access = [&](bool on) {
    const ApiReply reply = act(
        alice,
        {{"action", "update-flags"}, {"flag", "crossOrganisationAccessEnabled"}, {"value", on}});
    EXPECT_EQ(reply.status, 200) << reply.text;
  };
  switch_access(true);
  switch_access(false);
  switch_access(true);
  auto policies = ContractStore(server.storage()).list_policies(c);
  ASSERT_TRUE(policies);
  ASSERT_EQ(policies->size(), 1u);
  // Kept as a copy, so its id can be used in the requests below while the stored policy changes.
  const PolicyFlags policy = policies->front();
  EXPECT_EQ(policy.organisation_id, b());
  // These are the flags a new policy starts with: financials and claims are open, while variations
  // and attachments wait for the host to grant them.
  EXPECT_TRUE(policy.can_view_financials);
  EXPECT_TRUE(policy.can_submit_claims);
  EXPECT_FALSE(policy.can_submit_variations);
  EXPECT_FALSE(policy.can_manage_attachments);

  const nlohmann::json variations = {{"action", "update-policy"},
                                     {"policyId", policy.id},
                                     {"field", "canSubmitVariations"},
                                     {"value", true}};
  switch_access(false);
  // The same request is sent with access off and then on. It is refused as a conflict first and
  // accepted later with the same policy id, so switching access off does not replace the policy.
  const ApiReply refused = act(alice, variations);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body.value("message", ""), "Enable cross-organisation access first");
  switch_access(true);
  const ApiReply allowed = act(alice, variations);
  EXPECT_EQ(allowed.status, 200) << allowed.text;
  EXPECT_EQ(allowed.body.value("message", ""), "Access policy updated");
  EXPECT_EQ(events(c).front(), "contract.policy.updated");
  // Looked up again, because the copy taken above still holds the old flags.
  auto after = ContractStore(server.storage()).policy_for(c, b());
  ASSERT_TRUE(after && *after);
  EXPECT_TRUE((*after)->can_submit_variations);
  // A policy is reached only through its own contract.
  ASSERT_EQ(
      act(alice,
          {{"action", "update-flags"}, {"flag", "crossOrganisationAccessEnabled"}, {"value", true}},
          d)
          .status,
      200);
  // Access is now on for d as well, so this cannot be the 409 seen above. The policy is unknown
  // here only because it belongs to c.
  const ApiReply elsewhere = act(alice, variations, d);
  EXPECT_EQ(elsewhere.status, 404);
  EXPECT_EQ(elsewhere.body.value("message", ""), "Access policy not found");
}

// A contact is named by the person's entry in an organisation, not by the user id alone. Frank's
// entry in a() is therefore refused, while dave's in b(), the contracted organisation, is
// accepted.
TEST_F(ContractSettingsWorld, ContactsComeFromTheContractedOrganisationAndGoWithIt) {
  const ApiReply outsider = act(
      alice,
      {{"action", "add-contact"}, {"organisationUserId", organisation_user_id(a(), frank.user)}});
  EXPECT_EQ(outsider.status, 400);
  EXPECT_EQ(outsider.body.value("message", ""), "Please select at least one contact");
  const nlohmann::json add_dave = {{"action", "add-contact"},
                                   {"organisationUserId", organisation_user_id(b(), dave.user)}};
  const ApiReply added = act(alice, add_dave);
  EXPECT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body.value("message", ""), "Contact added");
  // Adding the same person twice is a conflict, and the single contact counted below shows that no
  // second row was written.
  EXPECT_EQ(act(alice, add_dave).status, 409);
  auto contacts = ContractStore(server.storage()).list_contacts(c);
  ASSERT_TRUE(contacts);
  ASSERT_EQ(contacts->size(), 1u);
  EXPECT_EQ(contacts->front().user_id, dave.user.id);

  // Erin's organisation comes onto the project; the contract moves to it.
  add_to_project(server.storage(), p, erin.user);
  // The member row is rewritten directly so that erin stands on the project for her own
  // organisation. A contracted organisation must be in the project's directory, so the move below
  // depends on this step.
  run_sql(server.database_path(), "UPDATE project_members SET organisation_id = '" +
                                      erin.organisation.id + "' WHERE user_id = '" + erin.user.id +
                                      "'");
  const ApiReply moved = act(
      alice, {{"action", "update-details"}, {"contractedOrganisationId", erin.organisation.id}});
  EXPECT_EQ(moved.status, 200) << moved.text;
  contacts = ContractStore(server.storage()).list_contacts(c);
  ASSERT_TRUE(contacts);
  // Dave belongs to the organisation the contract has left, so the move removes him without a
  // remove-contact call.
  EXPECT_TRUE(contacts->empty());
  // An organisation outside the project's directory is not one to contract with.
  const ApiReply stranger = act(
      alice, {{"action", "update-details"}, {"contractedOrganisationId", "not-on-the-project"}});
  EXPECT_EQ(stranger.status, 400);
  EXPECT_EQ(stranger.body.value("message", ""), "Please select a contracted organisation");
}

// The workflow is started directly on the engine and the decisions are sent over the API. Frank
// tries first, because alice's approval completes the workflow and leaves no step to decide.
TEST_F(ContractSettingsWorld, ExecutionDecisionsGoThroughTheEngine) {
  const std::string execution = workflow_template("contract_execution", {&alice.user});
  auto started = WorkflowEngine(server.storage()).start(p, "contract", c, execution, alice.user);
  ASSERT_TRUE(started);
  // Starting can succeed as a call and still answer something other than an instance. The check
  // comes before std::get, which would throw on the wrong alternative.
  ASSERT_TRUE(std::holds_alternative<WorkflowInstance>(*started));
  const std::string step = std::get<WorkflowInstance>(*started).steps.front().id;
  const std::string path = "/api/contracts/" + a() + "/" + p.id + "/" + c + "/workflow";
  const nlohmann::json approve = {{"action", "approved"}, {"stepId", step}, {"comments", ""}};

  const ApiReply refused = api.post(path, approve, frank.cookie());
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body.value("message", ""), "You are not an approver for this step");
  const ApiReply approved = api.post(path, approve, alice.cookie());
  EXPECT_EQ(approved.status, 200) << approved.text;
  EXPECT_EQ(approved.body.value("message", ""), "Step approved successfully");
  // Alice is the only approver in the template, so her one approval completes the whole workflow.
  EXPECT_EQ(approved.body["workflow"].value("status", ""), "completed");
  // Hidden from the partner: the contract is unknown, not merely refused.
  EXPECT_EQ(api.post(path, approve, carol.cookie()).status, 404);
}

TEST_F(ContractSettingsWorld, OrganisationUsersAreListedToMembersAndToTheProjectsPeople) {
  // The project is the same in each request, so the differing answers depend only on who asks and
  // about which organisation.
  const auto users = [&](const TestAccount& who, const std::string& organisation_id) {
    return api.get(
        "/api/organisations/users?organisationId=" + organisation_id + "&projectId=" + p.id,
        who.cookie());
  };
  const ApiReply listed = users(alice, b());
  ASSERT_EQ(listed.status, 200) << listed.text;
  std::vector<std::string> emails;
  for (const nlohmann::json& user : listed.body["data"]) {
    emails.push_back(user.value("email", ""));
    EXPECT_FALSE(user.value("id", "").empty());
    EXPECT_FALSE(user.value("userId", "").empty());
  }
  EXPECT_EQ(emails.size(), 2u);
  // Dave is on no project yet is listed, so the reply holds the organisation's people and not just
  // those who work on p.
  EXPECT_NE(std::find(emails.begin(), emails.end(), "dave@example.com"), emails.end());
  EXPECT_EQ(users(dave, b()).status, 200);                    // a member of B, on no project
  EXPECT_EQ(users(erin, b()).status, 403);                    // neither in B nor on P
  EXPECT_EQ(users(carol, erin.organisation.id).status, 403);  // E is not in P's directory
}

// Erin and dave differ in one permission, can_create_contracts. That difference alone must decide
// between 200 and 403 on both routes.
TEST_F(ContractSettingsWorld, ContractCreatorsMaySetUpTheProjectsLists) {
  add_to_project(
      server.storage(), p, erin.user,
      {{"contracts", nlohmann::json::array({"can_view_contracts", "can_create_contracts"})}});
  add_to_project(server.storage(), p, dave.user,
                 {{"contracts", nlohmann::json::array({"can_view_contracts"})}});
  const std::string defaults =
      "/api/projects/" + p.id + "/contracts/templates/contract-types/defaults";
  const std::string activate = "/api/projects/" + p.id + "/activate-templates/contracts";
  EXPECT_EQ(api.post(defaults, {{"organisationId", a()}}, erin.cookie()).status, 200);
  EXPECT_EQ(api.post(defaults, {{"organisationId", a()}}, dave.cookie()).status, 403);

  // With no organisation templates there is nothing to switch on.
  const ApiReply nothing = api.post(activate, {{"organisationId", a()}}, erin.cookie());
  EXPECT_EQ(nothing.status, 400);
  // The entry names the organisation and sets no project, so it is a template for activation to
  // bring into the project.
  SettingEntry status;
  status.id = random_id();
  status.kind = SettingKind::contract_status;
  status.organisation_id = a();
  status.name = "Draft";
  ASSERT_TRUE(SettingsStore(server.storage()).create_entry(status));
  // Dave is tried once there is a template to activate, so his 403 cannot be confused with the 400
  // for an empty set.
  EXPECT_EQ(api.post(activate, {{"organisationId", a()}}, dave.cookie()).status, 403);
  const ApiReply activated = api.post(activate, {{"organisationId", a()}}, erin.cookie());
  EXPECT_EQ(activated.status, 200) << activated.text;
  EXPECT_EQ(activated.body.value("message", ""), "Contract settings activated for this project");
  auto active =
      SettingsStore(server.storage()).list_active_entries(a(), p.id, SettingKind::contract_status);
  ASSERT_TRUE(active);
  // Activation adds to the project's list and keeps the entries that were already there.
  EXPECT_EQ(active->size(), 2u);  // the project's own "Active" and the organisation's "Draft"
}

// Alice can make changes such as this flag while the project is open, so the refusals come from
// the archived state and not from her rights.
TEST_F(ContractSettingsWorld, AnArchivedProjectTakesNoChange) {
  ASSERT_TRUE(server.storage().set_project_archived(p.id, std::string("2025-01-01T00:00:00Z")));
  const ApiReply flag =
      act(alice, {{"action", "update-flags"}, {"flag", "isPrivate"}, {"value", true}});
  EXPECT_EQ(flag.status, 403);
  EXPECT_EQ(act(alice, {{"action", "delete-contract"}}).status, 403);
  const std::string base = "/api/contracts/" + a() + "/" + p.id + "/" + c;
  // No such file was stored, and the reference below names no real document. On an open project
  // these would answer 400 and 404, so a 403 shows that the archive rule is applied before any
  // lookup.
  EXPECT_EQ(
      api.post(base + "/attachments", {{"documentId", "contracts/" + c + "/a.pdf"}}, alice.cookie())
          .status,
      403);
  EXPECT_EQ(api.post(base + "/reference-attachments",
                     {{"referenceType", "document"}, {"referenceId", "x"}, {"fileName", "x"}},
                     alice.cookie())
                .status,
            403);
  // There are no organisation templates here either, which would give 400 on an open project. The
  // archive rule again comes first.
  EXPECT_EQ(api.post("/api/projects/" + p.id + "/activate-templates/contracts",
                     {{"organisationId", a()}}, alice.cookie())
                .status,
            403);
  EXPECT_FALSE(row(c).is_private);
}

}  // namespace
}  // namespace ostrel::service::testing
