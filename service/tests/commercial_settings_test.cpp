// Contract and procurement settings over HTTPS: entries stay inside their organisation and
// project, rights and archived projects, the forms' checks, the project's one default tax rate,
// retention overrides, defaults made once, project switches, the active entries contracts draw
// on, and the contract tool types that became contract types.

#include <gtest/gtest.h>

#include <map>

#include "commercial_settings/active_settings.hpp"
#include "storage/settings_seed.hpp"
#include "storage/settings_store.hpp"
#include "support/settings_world.hpp"

namespace ostrel::service::testing {
namespace {

// Exercises the contract, tax, retention, compliance and procurement settings through their HTTP
// calls, and in a few tests through the storage functions behind them. Entries exist at two
// scopes: templates of an organisation, which a project switches on, and entries a project owns
// outright. The fixture's helpers create either kind and return its id; the tests then send writes
// as Alice, Bob or Carol and read the tool pages back to confirm what changed or stayed. Order
// matters within a test, because defaults, switches and overrides depend on what was stored
// before.
const std::string kTemplates = "/api/contracts/templates";

// Adds creation and switching helpers to SettingsWorld. The create helpers act as Alice in
// organisation A; switch_entry takes the account and project as arguments.
class CommercialSettings : public SettingsWorld {
 protected:
  // Without a project the type becomes a template of organisation A; with one it belongs to that
  // project. The returned id serves both in paths and in switch requests.
  std::string contract_type(const std::string& name, const std::string& prefix,
                            const std::string& project_id = "") {
    nlohmann::json body = {{"name", name},
                           {"description", nullptr},
                           {"contractTypePrefix", prefix},
                           {"organisationId", a()}};
    // The key is left out for a template, so the body has the shape of an organisation-level
    // request and does not carry an empty project id.
    if (!project_id.empty()) {
      body["projectId"] = project_id;
    }
    return create(kTemplates + "/types", body, "contractType", alice);
  }
  // Uses the same two scopes as contract_type. The flag is_default is sent even when false, and a
  // true one on a new template takes the flag from the template that held it.
  std::string tax_rate(const std::string& code, double rate, bool is_default,
                       const std::string& project_id = "") {
    nlohmann::json body = {{"code", code},
                           {"name", code + " rate"},
                           {"rate", rate},
                           {"isDefault", is_default},
                           {"organisationId", a()}};
    if (!project_id.empty()) {
      body["projectId"] = project_id;
    }
    return create(kTemplates + "/tax-rates", body, "taxRate", alice);
  }
  // The name of the id field is a parameter because each list calls it something else, such as
  // contractTypeId or taxRateId. Returns the whole reply so that callers can expect refusals.
  ApiReply switch_entry(const std::string& path, const std::string& id_field, const std::string& id,
                        bool active, const TestAccount& who, const std::string& project_id) {
    return call("POST", path, {{id_field, id}, {"projectId", project_id}, {"isActive", active}},
                who);
  }
};

// Every call that reaches an entry of organisation A, made by Carol of organisation B (through
// her own project Q where a project is named): refused, and nothing changes.
TEST_F(CommercialSettings, AnotherOrganisationsEntriesCannotBeReachedThroughAnyCall) {
  // One entry of each kind is set up in A first, so that Carol's requests below carry ids that
  // really exist and a 404 cannot be put down to a wrong id.
  const std::string type = contract_type("Head Contract", "HC");
  const std::string rate = tax_rate("GST", 10, true);
  const std::string status =
      create(kTemplates + "/statuses",
             {{"name", "Draft"}, {"contractStatusStyle", "secondary"}, {"organisationId", a()}},
             "contractStatus", alice);
  const std::string compliance =
      create(kTemplates + "/compliance-types", {{"name", "Trade Licence"}, {"organisationId", a()}},
             "complianceType", alice);
  const std::string procurement_status = create(
      "/api/procurement/templates/procurement-statuses",
      {{"name", "Awarded"}, {"statusStyle", "success"}, {"organisationId", a()}}, "status", alice);
  // A category and a contract type that belong to project P itself, to cover entries that are not
  // organisation templates.
  const std::string own_category =
      create("/api/projects/" + p.id + "/procurement/categories",
             {{"name", "Structure"}, {"organisationId", a()}}, "category", alice);
  const std::string own_type = contract_type("Site Works", "SW", p.id);
  // An empty id would shorten the path to ".../types/", and the case built on it would no longer
  // aim at an entry.
  ASSERT_FALSE(own_type.empty());

  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
    int status;
  };
  // Carries fields that several of the forms ask for, and names Carol's own organisation. The id
  // in the path is then what ties the request to A.
  const nlohmann::json rename = {{"name", "Taken over"},
                                 {"contractTypePrefix", "TO"},
                                 {"code", "X"},
                                 {"rate", 1},
                                 {"organisationId", b()}};
  // The status follows how the target is named. An entry of A reached by its id, in the path or
  // through project Q, answers 404 as if it were not there. A request that names organisation A or
  // project P itself answers 403.
  const std::vector<Case> cases = {
      {"PUT", kTemplates + "/types/" + type, rename, 404},
      {"DELETE", kTemplates + "/types/" + type, nullptr, 404},
      {"PUT", kTemplates + "/statuses/" + status, rename, 404},
      {"DELETE", kTemplates + "/tax-rates/" + rate, nullptr, 404},
      {"PUT", kTemplates + "/compliance-types/" + compliance, rename, 404},
      {"DELETE", "/api/procurement/templates/procurement-statuses/" + procurement_status, nullptr,
       404},
      {"PUT", kTemplates + "/types/" + own_type, rename, 404},  // P's own type
      {"POST",
       "/api/contracts/contract-types/activate",
       {{"contractTypeId", type}, {"projectId", q.id}, {"isActive", true}},
       404},
      {"POST",
       "/api/contracts/contract-statuses/activate",
       {{"contractStatusId", status}, {"projectId", q.id}, {"isActive", true}},
       404},
      {"POST",
       "/api/contracts/tax-rates/activate",
       {{"taxRateId", rate}, {"projectId", q.id}, {"isActive", true}},
       404},
      {"POST",
       kTemplates + "/compliance-types/activate",
       {{"complianceDocumentTypeId", compliance}, {"projectId", q.id}, {"isActive", true}},
       404},
      {"POST",
       "/api/contracts/tax-rates/set-default",
       {{"taxRateId", rate}, {"projectId", q.id}},
       404},
      {"POST",
       "/api/projects/" + q.id + "/procurement/statuses/activate",
       {{"statusId", procurement_status}, {"isActive", true}},
       404},
      {"PUT", "/api/projects/" + q.id + "/procurement/categories/" + own_category, rename, 404},
      {"DELETE", "/api/projects/" + p.id + "/procurement/categories/" + own_category, nullptr, 403},
      // Writing into A, or into P, by naming them.
      {"POST",
       kTemplates + "/types",
       {{"name", "Mine"}, {"contractTypePrefix", "M"}, {"organisationId", a()}},
       403},
      {"POST",
       kTemplates + "/types",
       {{"name", "Mine"},
        {"contractTypePrefix", "M"},
        {"organisationId", b()},
        {"projectId", p.id}},
       403},
      {"POST",
       "/api/contracts/contract-types/activate",
       {{"contractTypeId", type}, {"projectId", p.id}, {"isActive", false}},
       403},
      {"POST",
       kTemplates + "/retention-defaults",
       {{"organisationId", a()}, {"retentionBasis", "percentage"}},
       403},
  };
  // All calls run before anything is read back, so the checks below cover their combined effect.
  for (const Case& c : cases) {
    const ApiReply reply = call(c.method, c.path, c.body, carol);
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << ": " << reply.text;
  }
  // Naming Carol's own project with A's organisation does not mix the two either.
  EXPECT_EQ(call("POST", kTemplates + "/types",
                 {{"name", "Mixed"},
                  {"contractTypePrefix", "MX"},
                  {"organisationId", a()},
                  {"projectId", q.id}},
                 carol)
                .status,
            404);

  const nlohmann::json tools = organisation_tools();
  // The rename would have left "Taken over" here.
  EXPECT_EQ(entry_with_id(tools["contractTypes"], type)["name"], "Head Contract");
  // Looks for the entries the DELETE cases aimed at; a missing one would come back as null.
  EXPECT_FALSE(entry_with_id(tools["taxRates"], rate).is_null());
  EXPECT_FALSE(entry_with_id(tools["procurementStatuses"], procurement_status).is_null());
  const nlohmann::json page = project_page("contract-templates");
  EXPECT_EQ(entry_with_id(page["contractTypes"], own_type)["name"], "Site Works");
  EXPECT_EQ(entry_with_id(project_page("procurement")["categories"], own_category)["name"],
            "Structure");
  // Carol's project sees none of it.
  const ApiReply hers =
      api.get("/api/project/" + b() + "/" + q.id + "/tools/contract-templates", carol.cookie());
  ASSERT_EQ(hers.status, 200) << hers.text;
  // Organisation B has no types of its own either, so a type that had slipped in through one of
  // the "Mine" or "Mixed" requests could also show up here.
  EXPECT_TRUE(hers.body["orgContractTypes"].empty());
  EXPECT_TRUE(hers.body["contractTypes"].empty());
}

TEST_F(CommercialSettings, WritesNeedTheRightToManageToolsAndALiveProject) {
  const std::string type = contract_type("Head Contract", "HC");
  // Needs no expected status: each loop below expects 403 for the whole list.
  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  // Kept apart from the project writes because archiving the project blocks only the second list.
  const std::vector<Case> organisation_writes = {
      {"POST",
       kTemplates + "/types",
       {{"name", "Mine"}, {"contractTypePrefix", "M"}, {"organisationId", a()}}},
      {"PUT", kTemplates + "/types/" + type, {{"name", "Renamed"}}},
      {"DELETE", kTemplates + "/types/" + type, nullptr},
      {"POST", kTemplates + "/tax-rates/defaults", {{"organisationId", a()}}},
      {"POST",
       "/api/procurement/templates/procurement-categories/defaults",
       {{"organisationId", a()}}},
      {"POST",
       kTemplates + "/retention-defaults",
       {{"organisationId", a()}, {"retentionBasis", "percentage"}}},
  };
  // Used twice: by Bob, who lacks the right, and later by Alice, who has it but meets an archived
  // project. The bodies stay the same, so the reason for the refusal is what differs.
  const std::vector<Case> project_writes = {
      {"POST",
       "/api/contracts/contract-types/activate",
       {{"contractTypeId", type}, {"projectId", p.id}, {"isActive", true}}},
      {"POST",
       kTemplates + "/types",
       {{"name", "Own"},
        {"contractTypePrefix", "OW"},
        {"organisationId", a()},
        {"projectId", p.id}}},
      {"POST",
       "/api/projects/" + p.id + "/procurement/statuses",
       {{"name", "Own"}, {"organisationId", a()}}},
      {"POST",
       "/api/projects/" + p.id + "/contracts/templates/contract-statuses/defaults",
       {{"organisationId", a()}}},
      {"POST",
       kTemplates + "/retention-defaults",
       {{"organisationId", a()}, {"projectId", p.id}, {"retentionBasis", "percentage"}}},
  };
  // Iterates over pointers, so the two lists are not copied.
  for (const auto* list : {&organisation_writes, &project_writes}) {
    for (const Case& c : *list) {
      EXPECT_EQ(call(c.method, c.path, c.body, bob).status, 403) << c.method << " " << c.path;
    }
  }
  // Reading the organisation's lists is for every member; the project's tool pages are not.
  EXPECT_EQ(api.get("/api/organisation/" + a() + "/tools", bob.cookie()).status, 200);
  // Bob can see the organisation's lists, but the project's tool pages show settings to manage and
  // need the right to do so.
  EXPECT_EQ(api.get("/api/project/" + a() + "/" + p.id + "/tools/procurement", bob.cookie()).status,
            403);

  // Sets the archive mark directly in storage, without going through a request. From here on P
  // refuses changes, so this has to come after Bob's round.
  ASSERT_TRUE(server.storage().set_project_archived(p.id, "2026-01-01T00:00:00.000Z"));
  for (const Case& c : project_writes) {
    const ApiReply reply = call(c.method, c.path, c.body, alice);
    EXPECT_EQ(reply.status, 403) << c.path;
    // The message matters as well as the status: a 403 alone could also mean a missing right, as
    // it did for Bob.
    EXPECT_EQ(reply.body["message"], "This project is archived and can no longer be changed")
        << c.path;
  }
  // The organisation's own templates are not the project's to freeze.
  EXPECT_EQ(call("PUT", kTemplates + "/types/" + type,
                 {{"name", "Head Contract (AS 4000)"}, {"contractTypePrefix", "hc"}}, alice)
                .status,
            200);
  // The edit sent "hc" and the list holds "HC", so prefixes are put in upper case on an edit too.
  // It also shows that an archived project's page can still be read.
  EXPECT_EQ(project_page("contract-templates")["orgContractTypes"][0]["contractTypePrefix"], "HC");
}

TEST_F(CommercialSettings, FormsRefuseWhatTheListsCannotHold) {
  // Pairs a form with the message it must answer; the status is 400 for the whole table.
  struct Case {
    std::string path;
    nlohmann::json body;
    std::string message;
  };
  // Each body breaks one rule. "H-C" is short enough but has a hyphen, "ABCDEFGHIJK" has 11
  // letters where 10 are allowed, two spaces count as no name, and a rate of 101 is just past the
  // upper end.
  const std::vector<Case> cases = {
      {"/types", {{"name", "Head Contract"}}, "Prefix is required"},
      {"/types",
       {{"name", "Head Contract"}, {"contractTypePrefix", "H-C"}},
       "Prefix must be 1 to 10 letters or digits"},
      {"/types",
       {{"name", "Head Contract"}, {"contractTypePrefix", "ABCDEFGHIJK"}},
       "Prefix must be 1 to 10 letters or digits"},
      {"/types", {{"name", "  "}, {"contractTypePrefix", "HC"}}, "Name is required"},
      {"/statuses", {{"name", "Draft"}, {"contractStatusStyle", "purple"}}, "Invalid badge style"},
      {"/tax-rates",
       {{"code", "GST"}, {"name", "GST"}, {"rate", 101}},
       "Rate must be a number from 0 to 100"},
      {"/tax-rates",
       {{"code", "GST"}, {"name", "GST"}, {"rate", "ten"}},
       "Rate must be a number from 0 to 100"},
      {"/tax-rates", {{"code", ""}, {"name", "GST"}, {"rate", 10}}, "Code is required"},
      {"/compliance-types", {{"name", "Licence"}, {"frequency", "weekly"}}, "Invalid frequency"},
      {"/compliance-types", {{"name", "Licence"}, {"category", "legal"}}, "Invalid category"},
  };
  // Takes a copy of each case, because the organisation id is added to the body and the table is
  // const.
  for (Case c : cases) {
    c.body["organisationId"] = a();
    const ApiReply reply = call("POST", kTemplates + c.path, c.body, alice);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body["message"], c.message) << c.body;
  }
  // A refused form must not leave a half-checked type behind.
  EXPECT_TRUE(organisation_tools()["contractTypes"].empty());

  // The prefix is kept upper-case; the client's id is taken as given, once.
  const std::string id = "V1StGXR8_Z5jdHi6B-myT";
  // The lower-case "po" is on purpose, so that the reply shows whether the service changed it.
  const nlohmann::json body = {{"id", id},
                               {"name", "Purchase Order"},
                               {"contractTypePrefix", "po"},
                               {"organisationId", a()}};
  const ApiReply made = call("POST", kTemplates + "/types", body, alice);
  ASSERT_EQ(made.status, 200) << made.text;
  EXPECT_EQ(made.body["contractType"]["id"], id);
  EXPECT_EQ(made.body["contractType"]["contractTypePrefix"], "PO");
  EXPECT_EQ(made.body["message"], "Contract type added successfully");
  // Sending the identical body again is a conflict; it neither overwrites the stored type nor
  // quietly succeeds.
  EXPECT_EQ(call("POST", kTemplates + "/types", body, alice).status, 409);
}

TEST_F(CommercialSettings, TheProjectHasExactlyOneDefaultTaxRate) {
  // Three starting points: a template that is the organisation's default, a plain template, and a
  // rate owned by the project without the flag.
  const std::string gst = tax_rate("GST", 10, true);
  const std::string free = tax_rate("FRE", 0, false);
  const std::string own = tax_rate("LCT", 33, false, p.id);
  // A second organisation default takes the flag from the first.
  const std::string export_rate = tax_rate("EXP", 0, true);
  // Read after "EXP" was created. "GST" was made with the flag, so finding it false shows that the
  // flag moved and was not shared.
  nlohmann::json organisation_rates = organisation_tools()["taxRates"];
  EXPECT_EQ(entry_with_id(organisation_rates, gst)["isDefault"], false);
  EXPECT_EQ(entry_with_id(organisation_rates, export_rate)["isDefault"], true);

  // Collects the ids flagged as default from both the project's own rates and the templates.
  // Returning a list, and not the first hit, lets the comparisons below catch two defaults at once
  // as well as none.
  const auto defaults_in_page = [&]() {
    const nlohmann::json page = project_page("contract-templates");
    std::vector<std::string> ids;
    for (const char* list : {"taxRates", "orgTaxRates"}) {
      for (const nlohmann::json& rate : page[list]) {
        if (rate["isDefault"] == true) {
          ids.push_back(rate["id"]);
        }
      }
    }
    return ids;
  };
  // Until it chooses, the project's only active rate is its own: no default at all.
  EXPECT_TRUE(defaults_in_page().empty());

  const std::string set_default = "/api/contracts/tax-rates/set-default";
  ASSERT_EQ(call("POST", set_default, {{"taxRateId", own}, {"projectId", p.id}}, alice).status,
            200);
  // Comparing with a list of one proves both that this rate is the default and that no other is.
  EXPECT_EQ(defaults_in_page(), std::vector<std::string>{own});
  // Choosing a template the project had not switched on switches it on.
  const ApiReply chosen =
      call("POST", set_default, {{"taxRateId", free}, {"projectId", p.id}}, alice);
  ASSERT_EQ(chosen.status, 200) << chosen.text;
  EXPECT_EQ(chosen.body["message"], "Default tax rate updated");
  // The project's own rate held the flag a moment ago and has lost it: the choice replaces the
  // earlier one across both kinds of rate.
  EXPECT_EQ(defaults_in_page(), std::vector<std::string>{free});
  EXPECT_EQ(entry_with_id(project_page("contract-templates")["orgTaxRates"], free)["isActive"],
            true);

  // Asks the storage-side function directly, to see that it agrees with the page.
  auto effective = effective_default_tax_rate(server.storage(), p);
  ASSERT_TRUE(effective);
  // The first check is that the lookup worked, the second that it found a rate. A project without
  // a default is a valid answer, so the two are told apart.
  ASSERT_TRUE(*effective);
  EXPECT_EQ((*effective)->id, free);
  // Switched off, the choice no longer applies: the organisation's default does, once active.
  ASSERT_EQ(switch_entry("/api/contracts/tax-rates/activate", "taxRateId", free, false, alice, p.id)
                .status,
            200);
  // Being the organisation's default is not enough by itself: "EXP" has to be switched on in the
  // project before it can apply there.
  ASSERT_EQ(
      switch_entry("/api/contracts/tax-rates/activate", "taxRateId", export_rate, true, alice, p.id)
          .status,
      200);
  // "FRE" was the project's choice but is off, so the default falls back to "EXP". "GST" is out
  // because it lost the organisation's flag earlier.
  EXPECT_EQ(defaults_in_page(), std::vector<std::string>{export_rate});
}

TEST_F(CommercialSettings, ARetentionOverrideIsResetToTheOrganisationsDefaults) {
  const std::string path = kTemplates + "/retention-defaults";
  // The reset is a DELETE without a body, so the organisation and project travel in the query
  // string.
  const std::string reset = path + "?organisationId=" + a() + "&projectId=" + p.id;
  // Mixes the forms a value can arrive in: a numeric string, a number, null and an empty string.
  // The checks on the reply show how they are stored.
  const nlohmann::json project_values = {{"organisationId", a()},
                                         {"projectId", p.id},
                                         {"retentionBasis", "max_value"},
                                         {"retentionMaxValue", "25000"},
                                         {"retentionInitialRate", 5},
                                         {"retentionVariationBasis", nullptr},
                                         {"retentionReleaseTriggerMinApproval", ""}};
  const ApiReply saved = call("POST", path, project_values, alice);
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body["message"], "Project retention defaults saved successfully");
  EXPECT_EQ(saved.body["defaults"]["retentionMaxValue"], "25000");
  // The number 5 comes back as the string "5", while "25000" was sent as a string and is
  // unchanged.
  EXPECT_EQ(saved.body["defaults"]["retentionInitialRate"], "5");
  // An empty field from the form means no value, so it is stored as null and not as an empty
  // string.
  EXPECT_TRUE(saved.body["defaults"]["retentionReleaseTriggerMinApproval"].is_null());

  // Without organisation defaults the reset still drops the override, and says so.
  const ApiReply nothing = call("DELETE", reset, nullptr, alice);
  // The status describes the missing organisation defaults, not the override. That is why the page
  // is read next, to see that the override is gone despite the 404.
  EXPECT_EQ(nothing.status, 404);
  EXPECT_EQ(nothing.body["message"], "No organisation defaults available");
  nlohmann::json page = project_page("contract-templates");
  EXPECT_EQ(page["hasProjectRetentionOverride"], false);
  // With neither an override nor organisation defaults there is nothing to show, so the page gives
  // null and no made-up values.
  EXPECT_TRUE(page["retentionDefaults"].is_null());

  // An explicit null for projectId means the organisation's own defaults, the same as leaving it
  // out; the message without "Project" confirms which scope was written.
  const ApiReply organisation = call("POST", path,
                                     {{"organisationId", a()},
                                      {"projectId", nullptr},
                                      {"retentionBasis", "percentage"},
                                      {"retentionMaxValue", "5"},
                                      {"retentionInitialRate", "10"}},
                                     alice);
  ASSERT_EQ(organisation.status, 200) << organisation.text;
  EXPECT_EQ(organisation.body["message"], "Retention defaults saved successfully");
  // Saves the override again, since the first reset removed it.
  ASSERT_EQ(call("POST", path, project_values, alice).status, 200);
  page = project_page("contract-templates");
  EXPECT_EQ(page["hasProjectRetentionOverride"], true);
  // The override wins for the project, while the organisation's values stay visible next to it.
  EXPECT_EQ(page["retentionDefaults"]["retentionBasis"], "max_value");
  EXPECT_EQ(page["orgRetentionDefaults"]["retentionBasis"], "percentage");

  const ApiReply reset_reply = call("DELETE", reset, nullptr, alice);
  ASSERT_EQ(reset_reply.status, 200) << reset_reply.text;
  // The reply carries the values that now apply to the project: the organisation's "5" and no
  // longer the override's "25000".
  EXPECT_EQ(reset_reply.body["defaults"]["retentionMaxValue"], "5");
  EXPECT_EQ(project_page("contract-templates")["hasProjectRetentionOverride"], false);

  struct Case {
    nlohmann::json values;
    std::string message;
  };
  // The limit of 100 belongs to the percentage basis: "120" is refused here, while "25000" passed
  // above under max_value. "1e3" is refused although many number parsers would read it as 1000, so
  // plain digits are expected.
  const std::vector<Case> refused = {
      {{{"retentionBasis", "cash"}}, "Invalid retention basis"},
      {{{"retentionBasis", "percentage"}, {"retentionMaxValue", "120"}},
       "Percentages cannot be more than 100"},
      {{{"retentionBasis", "percentage"}, {"retentionInitialRate", "-1"}},
       "Retention values must be numbers of 0 or more"},
      {{{"retentionBasis", "percentage"}, {"retentionInitialRate", "1e3"}},
       "Retention values must be numbers of 0 or more"},
  };
  // No projectId is added, so these go to the organisation's defaults and not to an override.
  for (Case c : refused) {
    c.values["organisationId"] = a();
    const ApiReply reply = call("POST", path, c.values, alice);
    EXPECT_EQ(reply.status, 400) << c.values;
    EXPECT_EQ(reply.body["message"], c.message) << c.values;
  }
}

TEST_F(CommercialSettings, DefaultsAreMadeOnceWhereverTheyAreAskedFor) {
  // The list is the key under which the reply returns the new entries; it differs between the
  // calls, as in "statuses" and "contractStatuses".
  struct Case {
    std::string path;
    std::string list;
    std::string message;
  };
  const std::string own = "/api/projects/" + p.id;
  // Some kinds appear twice, once for the organisation and once for project P. The project's call
  // must still create entries after the organisation's has run, so the search for existing ones
  // has to stay within its own scope.
  const std::vector<Case> cases = {
      {kTemplates + "/contract-types/defaults", "contractTypes",
       "Default contract types created successfully"},
      {kTemplates + "/contract-statuses/defaults", "contractStatuses",
       "Default contract statuses created successfully"},
      {kTemplates + "/tax-rates/defaults", "taxRates", "Default tax rates created successfully"},
      {kTemplates + "/compliance-types/defaults", "complianceTypes",
       "Default compliance document types created successfully"},
      {"/api/procurement/templates/procurement-statuses/defaults", "statuses",
       "Default procurement statuses created successfully"},
      {"/api/procurement/templates/procurement-categories/defaults", "categories",
       "Default procurement categories created successfully"},
      {own + "/contracts/templates/contract-types/defaults", "contractTypes",
       "Default contract types created successfully"},
      {own + "/contracts/templates/contract-statuses/defaults", "contractStatuses",
       "Default contract statuses created successfully"},
      {own + "/procurement/statuses/defaults", "statuses",
       "Default procurement statuses created successfully"},
      {own + "/procurement/categories/defaults", "categories",
       "Default procurement categories created successfully"},
  };
  // One of the defaults made by hand first is kept, not doubled.
  contract_type("Subcontract", "SUB", p.id);
  for (const Case& c : cases) {
    const ApiReply first = call("POST", c.path, {{"organisationId", a()}}, alice);
    ASSERT_EQ(first.status, 200) << c.path << ": " << first.text;
    EXPECT_EQ(first.body["message"], c.message);
    // The first reply may not be empty even for the project's contract types, where one default
    // exists already, because the others are still to be made.
    EXPECT_FALSE(first.body[c.list].empty()) << c.path;
    const ApiReply second = call("POST", c.path, {{"organisationId", a()}}, alice);
    ASSERT_EQ(second.status, 200) << c.path;
    // The second reply lists what the second call created, which is nothing.
    EXPECT_TRUE(second.body[c.list].empty()) << c.path;
  }
  const nlohmann::json tools = organisation_tools();
  // The hand-made "Subcontract" belongs to project P, so it neither adds to the organisation's
  // count nor keeps its default from being made.
  EXPECT_EQ(tools["contractTypes"].size(), 5u);
  EXPECT_EQ(tools["taxRates"].size(), 3u);
  int defaults = 0;
  for (const nlohmann::json& rate : tools["taxRates"]) {
    defaults += rate["isDefault"] == true ? 1 : 0;
  }
  // Three default rates are created together, and one of them has the flag.
  EXPECT_EQ(defaults, 1);
  // The project's own "Subcontract" is there once, with the prefix it was given.
  const nlohmann::json own_types = project_page("contract-templates")["contractTypes"];
  // Five and not six: the hand-made entry takes the place of the default with the same name.
  EXPECT_EQ(own_types.size(), 5u);
  int subcontracts = 0;
  for (const nlohmann::json& type : own_types) {
    if (type["name"] == "Subcontract") {
      ++subcontracts;
      // Making the defaults leaves an existing entry as it is, prefix included.
      EXPECT_EQ(type["contractTypePrefix"], "SUB");
    }
  }
  EXPECT_EQ(subcontracts, 1);
}

TEST_F(CommercialSettings, SwitchingAnEntryToTheStateItIsInChangesNothing) {
  const std::string type = contract_type("Head Contract", "HC");
  const std::string path = "/api/contracts/contract-types/activate";
  // Fetches the page anew on each call, so every check sees the stored state after the latest
  // switch.
  const auto is_active = [&]() {
    return entry_with_id(project_page("contract-templates")["orgContractTypes"], type)["isActive"];
  };
  EXPECT_EQ(is_active(), false);  // never switched: off
  // Switching off something that has no switch yet is accepted with the usual message, so a client
  // need not know the current state first.
  const ApiReply off = switch_entry(path, "contractTypeId", type, false, alice, p.id);
  ASSERT_EQ(off.status, 200) << off.text;
  EXPECT_EQ(off.body["message"], "Contract type deactivated for this project");
  EXPECT_EQ(is_active(), false);
  // The first round changes the state, the second finds it already on; both must give the same
  // answer.
  for (int i = 0; i < 2; ++i) {
    const ApiReply on = switch_entry(path, "contractTypeId", type, true, alice, p.id);
    ASSERT_EQ(on.status, 200);
    EXPECT_EQ(on.body["message"], "Contract type activated for this project");
  }
  EXPECT_EQ(is_active(), true);
  // A project's own entry is always its own; only templates are switched.
  const std::string own = contract_type("Site Works", "SW", p.id);
  // The type exists and Alice may manage it, but it is not a template. The switch looks among
  // templates and reports it as not found.
  EXPECT_EQ(switch_entry(path, "contractTypeId", own, false, alice, p.id).status, 404);
  // The wanted state has to be sent. A missing isActive is an error and is read neither as a
  // toggle nor as false.
  EXPECT_EQ(call("POST", path, {{"contractTypeId", type}, {"projectId", p.id}}, alice).status, 400);
}

TEST_F(CommercialSettings, ContractsDrawOnlyOnSwitchedOnTemplatesAndTheProjectsOwn) {
  // Five types, one for each way an entry can stand towards project P: switched on, switched on
  // and off again, on in another project only, owned by P, and owned by another project.
  const std::string on = contract_type("Head Contract", "HC");
  const std::string off = contract_type("Supply Agreement", "SA");
  const std::string never = contract_type("Consultancy Agreement", "CA");
  const std::string own = contract_type("Site Works", "SW", p.id);
  // The second project is in the same organisation, so what keeps its entries out of P is the
  // project and not the organisation.
  Project other = make_project(server.storage(), alice.organisation, "Depot");
  // Makes Alice a member, as she goes on to create a type and switch a template in that project.
  add_to_project(server.storage(), other, alice.user);
  const std::string elsewhere = contract_type("Depot Works", "DW", other.id);
  const std::string path = "/api/contracts/contract-types/activate";
  ASSERT_EQ(switch_entry(path, "contractTypeId", on, true, alice, p.id).status, 200);
  ASSERT_EQ(switch_entry(path, "contractTypeId", off, true, alice, p.id).status, 200);
  // Leaves a switch that was used and then turned off, which is a different state from a template
  // that was not touched in P.
  ASSERT_EQ(switch_entry(path, "contractTypeId", off, false, alice, p.id).status, 200);
  ASSERT_EQ(switch_entry(path, "contractTypeId", never, true, alice, other.id).status, 200);
  const std::string gst = tax_rate("GST", 10, true);
  ASSERT_EQ(
      switch_entry("/api/contracts/tax-rates/activate", "taxRateId", gst, true, alice, p.id).status,
      200);

  // Calls the function that contracts draw on directly, without a page in between, since it has to
  // leave out what the page would show as inactive.
  auto settings = active_contract_settings(server.storage(), p);
  ASSERT_TRUE(settings) << settings.error().message;
  std::vector<std::string> ids;
  for (const SettingEntry& entry : settings->contract_types) {
    ids.push_back(entry.id);
  }
  // The comparison also fixes the order, with the switched-on template before the project's own
  // type. The other three must be absent.
  EXPECT_EQ(ids, (std::vector<std::string>{on, own}));
  ASSERT_TRUE(settings->default_tax_rate);
  // "GST" applies although the project made no choice: it is the organisation's default and is
  // switched on here.
  EXPECT_EQ(settings->default_tax_rate->id, gst);
  EXPECT_TRUE(settings->contract_statuses.empty());
  (void)elsewhere;
}

TEST_F(CommercialSettings, NewOrganisationsGetContractTypesWithPrefixesThatProjectsSwitchOn) {
  // Asking twice must succeed both times without doubling the entries; the count of five below
  // would be ten otherwise.
  ASSERT_EQ(call("POST", "/api/tool-defaults", {{"organisationId", a()}}, alice).status, 200);
  ASSERT_EQ(call("POST", "/api/tool-defaults", {{"organisationId", a()}}, alice).status, 200);
  const nlohmann::json tools = organisation_tools();
  EXPECT_EQ(tools["toolDefaultsCreated"], true);
  ASSERT_EQ(tools["contractTypes"].size(), 5u);
  // Keyed by name, so the checks do not depend on the order of the list.
  std::map<std::string, std::string> prefixes;
  for (const nlohmann::json& type : tools["contractTypes"]) {
    prefixes[type["name"]] = type["contractTypePrefix"];
  }
  EXPECT_EQ(prefixes["Head Contract"], "HC");
  EXPECT_EQ(prefixes["Purchase Order"], "PO");
  // Checks that each list is an array, even an empty one, so that a client can loop over it
  // without testing for null.
  for (const char* key :
       {"contractStatuses", "taxRates", "complianceTypes", "workflowTemplates", "costTypes",
        "costCodes", "procurementStatuses", "procurementCategories"}) {
    EXPECT_TRUE(tools[key].is_array()) << key;
  }
  // Retention values are not among the defaults made here, so the organisation starts without
  // them.
  EXPECT_TRUE(tools["retentionDefaults"].is_null());

  const ApiReply activated = call("POST", "/api/projects/" + p.id + "/activate-templates",
                                  {{"organisationId", a()}}, alice);
  ASSERT_EQ(activated.status, 200) << activated.text;
  // The reply counts what was switched on for each kind, and the five match the types created
  // above.
  EXPECT_EQ(activated.body["activated"]["contractTypes"], 5);
  const nlohmann::json page = project_page("contract-templates");
  ASSERT_EQ(page["orgContractTypes"].size(), 5u);
  for (const nlohmann::json& type : page["orgContractTypes"]) {
    EXPECT_EQ(type["isActive"], true) << type;
  }
}

TEST_F(CommercialSettings, ContractToolTypesBecomeContractTypesWithTheirInitials) {
  // Chosen by hand so the test can follow one id from the old table into the contract types.
  const std::string old_type = "oldHeadContract0000001";
  // Writes straight into the old table to set up four situations: an organisation's type, a
  // project's copy with the same name, a type found in the project alone, and a type of another
  // category that must stay where it is.
  run_sql(server.database_path(),
          "INSERT INTO tool_types (id, organisation_id, project_id, category, name, position, "
          "created_at) VALUES ('" +
              old_type + "', '" + a() +
              "', NULL, 'contract', 'Head Contract', 0, '2026-01-01T00:00:00.000Z'), "
              "('oldCopy', '" +
              a() + "', '" + p.id +
              "', 'contract', 'Head Contract', 0, '2026-01-01T00:00:00.000Z'), "
              "('oldOwn', '" +
              a() + "', '" + p.id +
              "', 'contract', 'early works package', 1, '2026-01-01T00:00:00.000Z'), "
              "('oldMail', '" +
              a() + "', NULL, 'mail', 'Notice', 0, '2026-01-01T00:00:00.000Z')");
  {
    // The inner block ends the transaction and closes this second connection before the server's
    // own storage is read again.
    auto connection = sqlite::Connection::open(server.database_path());
    ASSERT_TRUE(connection);
    // The adoption runs on a raw connection, so the test has to open the write transaction around
    // it and commit, or its changes would be rolled back.
    auto transaction = sqlite::Transaction::begin(**connection, sqlite::Transaction::Mode::write);
    ASSERT_TRUE(transaction);
    auto adopted = storage_detail::adopt_contract_tool_types(**connection);
    ASSERT_TRUE(adopted) << adopted.error().message;
    ASSERT_TRUE(transaction->commit());
  }
  // The type is looked up under its old id, so the adoption has to keep ids and not hand out new
  // ones.
  const nlohmann::json type = entry_with_id(organisation_tools()["contractTypes"], old_type);
  EXPECT_EQ(type["name"], "Head Contract");
  // The prefix is built from the first letter of each word: "Head Contract" gives H and C.
  EXPECT_EQ(type["contractTypePrefix"], "HC");
  const nlohmann::json page = project_page("contract-templates");
  // The project's copy had the same name as the template. It ends up as that template being
  // switched on in the project.
  EXPECT_EQ(entry_with_id(page["orgContractTypes"], old_type)["isActive"], true);
  // The old name is in lower case, and the initials of "early works package" become "EWP" in
  // capitals.
  EXPECT_EQ(entry_with_id(page["contractTypes"], "oldOwn")["contractTypePrefix"], "EWP");
  auto left = server.storage().list_tool_types(a(), std::nullopt);
  ASSERT_TRUE(left);
  // The three contract rows have left the old table and just the mail type remains. A leftover row
  // would mean the same type lived in both places.
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->front().name, "Notice");
}

TEST_F(CommercialSettings, TheDemoWorkspaceStartsWithEveryListSwitchedOn) {
  // A new user without an organisation or project from the fixture, so everything found below
  // comes from the demo seed itself.
  NewUser fresh;
  fresh.email = "trial@example.com";
  fresh.verified = true;
  const User user = *server.storage().create_user(fresh);
  // Starts a session directly and builds the cookie from its token, which skips the sign-in
  // requests.
  const std::string cookie = "ostrel_session=" + server.sessions().start(user.id)->token;
  const ApiReply streamed = api.post("/api/demo/seed", nlohmann::json::object(), cookie);
  ASSERT_EQ(streamed.status, 200) << streamed.text;
  // The reply is a stream of events, each with a "data: " field. Searching from the end finds the
  // last one, and adding 6 steps over the six characters of that marker to leave the JSON.
  const std::string last = streamed.text.substr(streamed.text.rfind("data: ") + 6);
  const nlohmann::json done = nlohmann::json::parse(last);
  // Progress events come earlier in the stream. A status of 200 says only that it began, so the
  // last event has to report "done" before its ids can be used.
  ASSERT_EQ(done["status"], "done") << last;
  // Shared start of the tool page paths, built from the ids the stream returned; the page's name
  // is added at each call.
  const std::string page = "/api/project/" + done["organisationId"].get<std::string>() + "/" +
                           done["projectId"].get<std::string>() + "/tools/";

  const ApiReply contracts = api.get(page + "contract-templates", cookie);
  ASSERT_EQ(contracts.status, 200) << contracts.text;
  for (const char* list :
       {"orgContractTypes", "orgContractStatuses", "orgTaxRates", "orgComplianceTypes"}) {
    // An empty list would pass the loop below without a single check, so it is ruled out first.
    EXPECT_FALSE(contracts.body[list].empty()) << list;
    for (const nlohmann::json& entry : contracts.body[list]) {
      EXPECT_EQ(entry["isActive"], true) << list << " " << entry;
    }
  }
  // Counts the flagged rates across the list, so the final check fails for none as well as for
  // two.
  int defaults = 0;
  for (const nlohmann::json& rate : contracts.body["orgTaxRates"]) {
    if (rate["isDefault"] == true) {
      ++defaults;
      EXPECT_EQ(rate["rate"], 10);
    }
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(contracts.body["orgRetentionDefaults"]["retentionBasis"], "percentage");
  EXPECT_EQ(contracts.body["orgRetentionDefaults"]["retentionMaxValue"], "5");
  EXPECT_EQ(contracts.body["orgRetentionDefaults"]["retentionInitialRate"], "10");
  // The retention values above come from the organisation, and the demo project has no override of
  // its own.
  EXPECT_EQ(contracts.body["hasProjectRetentionOverride"], false);

  const ApiReply budget = api.get(page + "budget-codes", cookie);
  ASSERT_EQ(budget.status, 200) << budget.text;
  const ApiReply procurement = api.get(page + "procurement", cookie);
  ASSERT_EQ(procurement.status, 200) << procurement.text;
  // Gathers lists from two different replies by pointer, so that the same check runs over them
  // without copying. Both replies have to outlive the loop.
  for (const nlohmann::json* list :
       {&budget.body["costTypes"], &budget.body["costCodes"], &procurement.body["orgStatuses"],
        &procurement.body["orgCategories"]}) {
    EXPECT_FALSE(list->empty());
    for (const nlohmann::json& entry : *list) {
      EXPECT_EQ(entry["isActive"], true) << entry;
    }
  }
}

}  // namespace
}  // namespace ostrel::service::testing
