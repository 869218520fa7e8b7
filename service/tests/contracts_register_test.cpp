// The contract register and who sees which contract: numbering under parallel creation, private
// contracts, partners with and without access or financials, and metrics in one currency.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "storage/contract_store.hpp"
#include "support/contracts_world.hpp"

namespace ostrel::service::testing {
namespace {

// Calls the contract endpoints as different accounts and compares what each one is shown. Requests
// go through `api` with an account's cookie; states that no request here sets up, such as a
// renamed contract, a partner's policy or a claim, are written through `store()` into the storage
// the same server reads. The helpers reduce a reply to one answer (the rows, one row, found or
// not), so a test can ask the same question before and after a change. The last test stands apart
// from the fixture: it starts its own server, seeds the demo project and checks the seeded
// figures.
class ContractsRegister : public ContractsWorld {
 protected:
  // The register's rows as `who` sees them.
  nlohmann::json rows(const TestAccount& who) {
    // EXPECT is used because an ASSERT returns without a value, which a function returning JSON
    // cannot do; a bad status is therefore recorded while the helper runs on.
    const ApiReply reply = api.get(page("register"), who.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["contracts"]["data"];
  }

  nlohmann::json row_of(const TestAccount& who, const std::string& id) {
    // Each call sends a fresh register request, so a row looked up after a change shows the new
    // state.
    for (const nlohmann::json& row : rows(who)) {
      if (row["id"] == id) {
        return row;
      }
    }
    // The null pointer becomes a JSON null, which is what callers test with `is_null()` to tell a
    // hidden contract from a listed one.
    return nullptr;
  }

  // The contracts a resolve-references call as `who` finds.
  bool resolves(const TestAccount& who, const std::string& id) {
    const ApiReply reply = api.post(
        "/api/project/" + a() + "/" + p.id + "/resolve-references",
        {{"references", {{{"referenceType", "contract"}, {"referenceId", id}}}}}, who.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    // The list is read from `data` when the reply has that key and from `references` otherwise.
    const nlohmann::json& list =
        reply.body.contains("data") ? reply.body["data"] : reply.body["references"];
    // A missing `missing` flag counts as true, so a contract is found only when the reply says so
    // outright; an empty list means not found as well.
    return !list.empty() && !list[0].value("missing", true);
  }

  // Built anew for each call over the server's own storage, so the next request sees what a test
  // writes here.
  ContractStore store() { return ContractStore(server.storage()); }

  // Sharing takes two writes: the switch on the contract and a policy for B's organisation.
  // Calling it again with another `financials` value changes what an already admitted partner
  // sees. The ASSERTs end only this helper, not the test that called it.
  void share_with_b(const std::string& id, bool financials) {
    auto row = store().find(p.id, id);
    // The outer check says the read succeeded, the inner one that a contract was found; `**row`
    // below needs both.
    ASSERT_TRUE(row && *row);
    ContractRow changed = **row;
    changed.cross_organisation_access_enabled = true;
    ContractEvent event{id, a(), p.id, "contract.settings.updated", {}, alice.user.id, "Alice"};
    ASSERT_TRUE(store().update(changed, event));
    PolicyFlags policy;
    policy.contract_id = id;
    policy.organisation_id = b();
    policy.can_view_financials = financials;
    ASSERT_TRUE(store().put_policy(policy));
  }
};

TEST_F(ContractsRegister, TwentyParallelCreationsGetTwentyNumbers) {
  // The slots exist before any thread starts and each thread writes only its own, so no lock is
  // needed and the vector never reallocates under them.
  std::vector<std::string> numbers(20);
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run;
    // everything else is shared by reference.
    threads.emplace_back([&, i] {
      ApiClient client(server);
      const ApiReply reply =
          client.post("/api/projects/" + p.id + "/contracts",
                      contract_body("Package " + std::to_string(i)), alice.cookie());
      // A failed creation leaves its slot empty. The empty string then lands in `distinct` and
      // fails the comparison after the join.
      if (reply.status == 200) {
        numbers[static_cast<std::size_t>(i)] = reply.body.value("contractNumber", "");
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Comparing sets catches both kinds of numbering error: a number given twice leaves fewer than
  // twenty entries, and a skipped one brings in a value such as SC-021 that is not expected.
  std::set<std::string> distinct(numbers.begin(), numbers.end());
  std::set<std::string> expected;
  for (int i = 1; i <= 20; ++i) {
    char number[16];
    // Padded to three digits, so 1 gives SC-001 and 20 gives SC-020.
    std::snprintf(number, sizeof number, "SC-%03d", i);
    expected.insert(number);
  }
  EXPECT_EQ(distinct, expected);
  // The register lists them by number.
  const nlohmann::json listed = rows(alice);
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed[0]["contractNumber"], "SC-001");
  EXPECT_EQ(listed[19]["contractNumber"], "SC-020");
}

TEST_F(ContractsRegister, NumbersSkipOneTakenByARenamedContract) {
  const std::string first = create(alice);
  auto row = store().find(p.id, first);
  ASSERT_TRUE(row && *row);
  ContractRow renamed = **row;
  // The rename goes through the store and leaves no contract holding SC-001.
  renamed.contract_number = "sc-002";  // another case is the same number
  ASSERT_TRUE(store().update(renamed, {first, a(), p.id, "contract.details.updated", {}, {}, ""}));
  const ApiReply next =
      api.post("/api/projects/" + p.id + "/contracts", contract_body(), alice.cookie());
  ASSERT_EQ(next.status, 200) << next.text;
  // The next number is neither SC-001, which the rename set free, nor SC-002, which the lowercase
  // number already occupies.
  EXPECT_EQ(next.body["contractNumber"], "SC-003");
}

TEST_F(ContractsRegister, PrivateContractIsHiddenFromPlainMembersEverywhere) {
  nlohmann::json body = contract_body("Private package");
  body["isPrivate"] = true;
  // Contacts are given by membership id, not by user id; this is what lets Frank see both
  // contracts below.
  body["contactIds"] = {frank_membership};
  const std::string by_alice = create(body, alice);
  const std::string by_erin = create(body, erin);
  ASSERT_FALSE(by_alice.empty());
  ASSERT_FALSE(by_erin.empty());

  for (const std::string& id : {by_alice, by_erin}) {
    EXPECT_TRUE(row_of(bob, id).is_null());
    // The expected answer is 404 and not 403, so that a refusal does not tell Bob that the
    // contract exists.
    EXPECT_EQ(api.get(page(id + "/layout"), bob.cookie()).status, 404);
    const ApiReply details = api.get(page(id + "/contractdetails"), bob.cookie());
    EXPECT_EQ(details.status, 404);
    EXPECT_EQ(details.body.value("message", ""), "Contract not found");
    EXPECT_FALSE(resolves(bob, id));
    // The administrator and the contact see both.
    EXPECT_FALSE(row_of(alice, id).is_null());
    EXPECT_FALSE(row_of(frank, id).is_null());
    EXPECT_EQ(api.get(page(id + "/contractdetails"), frank.cookie()).status, 200);
    EXPECT_TRUE(resolves(alice, id));
  }
  // Erin sees the one she created, not Alice's.
  EXPECT_FALSE(row_of(erin, by_erin).is_null());
  EXPECT_TRUE(row_of(erin, by_alice).is_null());
  // Creating one private contract opens only that one: Erin is refused Alice's by direct address
  // too, not just in the list.
  EXPECT_EQ(api.get(page(by_alice + "/layout"), erin.cookie()).status, 404);
  // A public one is there for Bob.
  const std::string open = create(alice);
  EXPECT_FALSE(row_of(bob, open).is_null());
  EXPECT_TRUE(resolves(bob, open));
}

// Naming someone as an approver does not show them a private contract: its workflow stays as
// hidden as the contract, on the approvals page and through the workflow's own address.
TEST_F(ContractsRegister, APrivateContractsWorkflowIsHiddenWithIt) {
  // Bob is the only reviewer of the only step, so he has the strongest claim a workflow can give
  // him to see the contract.
  const ApiReply made =
      api.post("/api/workflows/templates",
               {{"name", "Execution review"},
                {"templateType", "contract_execution"},
                {"organisationId", a()},
                {"projectId", p.id},
                {"steps",
                 {{{"name", "Review"},
                   {"order", 1},
                   {"reviewers", {{{"type", "user"}, {"userId", bob.user.id}}}}}}}},
               alice.cookie());
  ASSERT_EQ(made.status, 200) << made.text;
  const std::string template_id = made.body["template"]["id"];

  // The same requests run against a private and an open contract. The open round proves that the
  // template and Bob's part in it work, so the 404s of the private round can only come from
  // privacy.
  for (const bool is_private : {true, false}) {
    nlohmann::json body = contract_body(is_private ? "Private package" : "Open package");
    body["isPrivate"] = is_private;
    body["executionWorkflowTemplateId"] = template_id;
    body["submitWithWorkflow"] = true;
    const std::string id = create(body, alice);
    ASSERT_FALSE(id.empty());
    const ApiReply details = api.get(page(id + "/contractdetails"), alice.cookie());
    ASSERT_TRUE(details.body["workflowStatus"].is_object()) << details.text;
    // The instance and step ids are read as Alice, which lets Bob's requests name the right
    // workflow even where he cannot see it.
    const std::string instance = details.body["workflowStatus"]["id"];

    const ApiReply listed = api.get(page("workflows"), bob.cookie());
    ASSERT_EQ(listed.status, 200) << listed.text;
    bool on_page = false;
    // The whole list is scanned because in the second round the page may hold other entries
    // besides this contract.
    for (const nlohmann::json& entry : listed.body["approvalsData"]["contracts"]) {
      on_page = on_page || entry["id"] == id;
    }
    EXPECT_EQ(on_page, !is_private) << listed.text;
    const std::string address =
        "/api/project/" + a() + "/" + p.id + "/workflows/instances/" + instance;
    EXPECT_EQ(api.get(address, bob.cookie()).status, is_private ? 404 : 200);
    // Deciding is checked as well as reading: a reviewer who cannot see the contract must not be
    // able to approve it by address.
    const ApiReply decided = api.post(address + "/decision",
                                      {{"action", "approved"},
                                       {"stepId", details.body["workflowStatus"]["steps"][0]["id"]},
                                       {"comments", ""}},
                                      bob.cookie());
    EXPECT_EQ(decided.status, is_private ? 404 : 200) << decided.text;
  }
}

TEST_F(ContractsRegister, PartnersSeeOnlySharedContractsAndMoneyOnlyWithFinancials) {
  const std::string id = create(alice);
  ASSERT_FALSE(id.empty());
  // Cross-organisation access off: nothing, even with a policy.
  PolicyFlags policy;
  policy.contract_id = id;
  policy.organisation_id = b();
  policy.can_view_financials = true;
  // The policy even grants financials, yet carries no weight while the contract's own switch is
  // off.
  ASSERT_TRUE(store().put_policy(policy));
  EXPECT_TRUE(rows(carol).empty());
  EXPECT_EQ(api.get(page(id + "/layout"), carol.cookie()).status, 404);
  EXPECT_FALSE(resolves(carol, id));

  share_with_b(id, false);
  const ApiReply partner = api.get(page("register"), carol.cookie());
  ASSERT_EQ(partner.status, 200);
  // The totals are withheld from a partner as a whole, not computed over the shared contracts.
  EXPECT_TRUE(partner.body["contracts"]["metrics"].is_null());
  EXPECT_FALSE(partner.body["contracts"]["isHostOrganisation"].get<bool>());
  const nlohmann::json row = row_of(carol, id);
  ASSERT_FALSE(row.is_null());
  // Withheld amounts are null and not 0, so a partner cannot mistake them for real figures.
  EXPECT_TRUE(row["totalScheduleOfValues"].is_null());
  EXPECT_TRUE(row["approvedAmount"].is_null());
  EXPECT_TRUE(row["progressPercentage"].is_null());
  const ApiReply details = api.get(page(id + "/contractdetails"), carol.cookie());
  ASSERT_EQ(details.status, 200) << details.text;
  EXPECT_TRUE(details.body["contract"]["totalContractValue"].is_null());
  EXPECT_TRUE(details.body["scheduleItems"][0]["rate"].is_null());
  EXPECT_TRUE(details.body["scheduleItems"][0]["quantity"].is_null());
  EXPECT_TRUE(details.body["scheduleItems"][0]["totalValue"].is_null());
  EXPECT_TRUE(details.body["approvedVariationsTotal"].is_null());
  EXPECT_FALSE(details.body["permissions"]["canViewFinancials"].get<bool>());
  const ApiReply layout = api.get(page(id + "/layout"), carol.cookie());
  EXPECT_FALSE(layout.body["isHost"].get<bool>());

  // Only the financials flag differs from the first sharing, so the amounts that now appear are
  // due to it alone.
  share_with_b(id, true);
  EXPECT_DOUBLE_EQ(row_of(carol, id)["totalScheduleOfValues"].get<double>(), 1505.0);
  const ApiReply with_money = api.get(page(id + "/contractdetails"), carol.cookie());
  // The details page gives the total as text with two decimals, while the register row above gives
  // it as a number.
  EXPECT_EQ(with_money.body["contract"]["totalContractValue"], "1505.00");
  EXPECT_DOUBLE_EQ(with_money.body["scheduleItems"][0]["rate"].get<double>(), 150.5);
  // Partners never change the schedule or delete.
  EXPECT_EQ(
      api.post(record(id, "/contractdetails"),
               {{"action", "update-schedule"}, {"items", nlohmann::json::array()}}, carol.cookie())
          .status,
      403);
  // These refusals come while the partner has access and financials both, so neither grants a
  // right to write.
  EXPECT_EQ(api.call("DELETE", record(id), nullptr, carol.cookie()).status, 403);
}

TEST_F(ContractsRegister, MetricsNeverMixCurrencies) {
  const std::string aud_one = create(alice);
  const std::string aud_two = create(alice);
  nlohmann::json usd = contract_body("Imported steel");
  usd["contractCurrency"] = "usd";
  const std::string in_usd = create(usd, alice);
  // The due dates lie far in the past and far in the future, so the overdue count does not depend
  // on the day the test runs.
  ASSERT_TRUE(store().add_claim({aud_one, 1, "approved", 500, 50, "2000-01-31"}));
  ASSERT_TRUE(store().add_claim({aud_two, 1, "submitted", 100, 0, "2999-01-31"}));
  ASSERT_TRUE(store().add_claim({in_usd, 1, "approved", 900, 90, std::nullopt}));

  const ApiReply reply = api.get(page("register"), alice.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& metrics = reply.body["contracts"]["metrics"];
  EXPECT_EQ(metrics["currency"], "AUD");
  // The dollar contract is counted here and left out of every sum below, so its 900 approved and
  // 90 retained must not show up.
  EXPECT_EQ(metrics["excludedContracts"], 1);
  // Two contracts of 1505 make 3010. Only the approved claim counts towards the approved amount,
  // so the submitted 100 is not in the 500.
  EXPECT_DOUBLE_EQ(metrics["totalContractValue"].get<double>(), 3010.0);
  EXPECT_DOUBLE_EQ(metrics["totalApprovedAmount"].get<double>(), 500.0);
  EXPECT_DOUBLE_EQ(metrics["retentionHeld"].get<double>(), 50.0);
  EXPECT_DOUBLE_EQ(metrics["totalRevisedBudget"].get<double>(), 3010.0);
  // 500 of 3010 is about 16.61 percent; the tolerance allows for rounding in the division.
  EXPECT_NEAR(metrics["percentComplete"].get<double>(), 500.0 / 3010.0 * 100.0, 1e-9);
  // The submitted claim is the one in workflow, and the approved claim dated 2000 is the overdue
  // one.
  EXPECT_EQ(metrics["claimsInWorkflow"], 1);
  EXPECT_EQ(metrics["claimsOverdue"], 1);
  EXPECT_DOUBLE_EQ(metrics["totalExecutedValue"].get<double>(), 0.0);
  // The row keeps its own currency and figures.
  const nlohmann::json row = row_of(alice, in_usd);
  // The currency was sent as "usd" and comes back in capitals.
  EXPECT_EQ(row["contractCurrency"], "USD");
  EXPECT_DOUBLE_EQ(row["approvedAmount"].get<double>(), 900.0);
  EXPECT_EQ(row["claimsCount"], 1);
}

TEST_F(ContractsRegister, AnEmptyRegisterHasZeroMetricsInAud) {
  const ApiReply reply = api.get(page("register"), alice.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& contracts = reply.body["contracts"];
  EXPECT_TRUE(contracts["data"].empty());
  EXPECT_EQ(contracts["metrics"]["currency"], "AUD");
  // With no contracts the total is 0, and the percentage must still be a number: nlohmann writes
  // NaN as null, on which `get<double>()` throws.
  EXPECT_DOUBLE_EQ(contracts["metrics"]["percentComplete"].get<double>(), 0.0);
  EXPECT_TRUE(contracts["isHostOrganisation"].get<bool>());
  EXPECT_TRUE(reply.body["contractsData"]["data"].empty());
}

}  // namespace
}  // namespace ostrel::service::testing

namespace ostrel::service::testing {
namespace {

// The demo project's contracts carry real figures for the register and the details page.
TEST(ContractsDemo, TheDemoProjectHasPricedContractsWithClaimsAndVariations) {
  // Declared before the server so that it is destroyed after it; the directory must outlive the
  // service that works in it.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  NewUser fresh;
  fresh.email = "trial@example.com";
  fresh.verified = true;
  const User user = *server.storage().create_user(fresh);
  const std::string cookie = "ostrel_session=" + server.sessions().start(user.id)->token;
  const ApiReply streamed = api.post("/api/demo/seed", nlohmann::json::object(), cookie);
  ASSERT_EQ(streamed.status, 200) << streamed.text;
  // The stream's last event holds the ids. The 6 skips the length of "data: ", and the parser
  // ignores the line breaks that follow the JSON.
  const std::string last = streamed.text.substr(streamed.text.rfind("data: ") + 6);
  const nlohmann::json done = nlohmann::json::parse(last);
  ASSERT_EQ(done["status"], "done") << streamed.text;
  const std::string base = "/api/project/" + done["organisationId"].get<std::string>() + "/" +
                           done["projectId"].get<std::string>() + "/contracts/";

  const ApiReply reply = api.get(base + "register", cookie);
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& rows = reply.body["contracts"]["data"];
  std::vector<std::string> numbers;
  std::string concrete;
  for (const nlohmann::json& row : rows) {
    numbers.push_back(row["contractNumber"]);
    EXPECT_GT(row["totalScheduleOfValues"].get<double>(), 0.0) << row;
    if (row["contractNumber"] == "SC-001") {
      // The id is kept for the details request below, since ids are made at seeding and only the
      // number is known beforehand.
      concrete = row["id"];
      EXPECT_DOUBLE_EQ(row["approvedAmount"].get<double>(), 412500.0);
      EXPECT_EQ(row["claimsCount"], 2);
    }
  }
  // The order matters too: HC-001 sorts before the SC numbers, which is why the revenue contract
  // is `rows[0]`.
  EXPECT_EQ(numbers,
            (std::vector<std::string>{"HC-001", "SC-001", "SC-002", "SC-003", "SC-004", "SC-005"}));
  EXPECT_EQ(rows[0]["contractClassification"], "revenue");
  const nlohmann::json& metrics = reply.body["contracts"]["metrics"];
  EXPECT_EQ(metrics["claimsInWorkflow"], 1);
  EXPECT_EQ(metrics["claimsOverdue"], 2);
  EXPECT_DOUBLE_EQ(metrics["retentionHeld"].get<double>(), 41250.0);
  EXPECT_GT(metrics["percentExecuted"].get<double>(), 0.0);

  const ApiReply details = api.get(base + concrete + "/contractdetails", cookie);
  ASSERT_EQ(details.status, 200) << details.text;
  EXPECT_EQ(details.body["approvedVariations"].size(), 2u);
  EXPECT_DOUBLE_EQ(details.body["approvedVariationsTotal"].get<double>(), 17250.0);
  EXPECT_FALSE(details.body["scheduleItems"].empty());
}

}  // namespace
}  // namespace ostrel::service::testing
