// A contract's own writes: creation checks, schedule saves and totals, deletion and the archived
// project.

#include <gtest/gtest.h>

#include "storage/contract_store.hpp"
#include "support/contracts_world.hpp"

namespace ostrel::service::testing {
namespace {

// Creates, prices and deletes contracts over the API and compares the replies with the pages and
// the stored data. store() reaches past the API to add approved claims and variations, which the
// tests need as starting states. save_schedule() sends a full list of items as a chosen user, and
// details() reads the page back as alice. Each test creates the contracts it works on.
class ContractsRecord : public ContractsWorld {
 protected:
  // Makes a new store object for each call. They share the server's storage, so each one sees what
  // the service has written.
  ContractStore store() { return ContractStore(server.storage()); }

  ApiReply save_schedule(const std::string& id, const nlohmann::json& items,
                         const TestAccount& who) {
    return api.post(record(id, "/contractdetails"),
                    {{"action", "update-schedule"}, {"items", items}}, who.cookie());
  }

  // Reads as alice whoever made the change. A failed EXPECT does not stop the test, so on an error
  // status the caller gets the error's body.
  nlohmann::json details(const std::string& id) {
    const ApiReply reply = api.get(page(id + "/contractdetails"), alice.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body;
  }
};

TEST_F(ContractsRecord, CreationAnswersTheRecordAndWritesItsFirstEvent) {
  const ApiReply reply =
      api.post("/api/projects/" + p.id + "/contracts", contract_body(), alice.cookie());
  // The server's log is added to the message, so a failed creation also shows what happened on the
  // service side.
  ASSERT_EQ(reply.status, 200) << reply.text << server.log_text();
  const std::string id = reply.body["contractId"];
  EXPECT_EQ(reply.body["contractNumber"], "SC-001");
  EXPECT_EQ(reply.body["message"], "Contract created successfully");
  EXPECT_EQ(reply.body["redirectTo"],
            "/" + a() + "/" + p.id + "/contracts/" + id + "/contractdetails?success=created");
  const nlohmann::json page_data = details(id);
  // Amounts and rates are sent as text, the amount with two decimals and the rate as it was
  // entered, so these compare strings and not numbers.
  EXPECT_EQ(page_data["contract"]["totalContractValue"], "1505.00");
  EXPECT_EQ(page_data["contract"]["retentionInitialRate"], "10");
  EXPECT_EQ(page_data["contract"]["contractedOrganisation"]["id"], b());
  ASSERT_EQ(page_data["timeline"].size(), 1u);
  // Creation is recorded under the event type for a details change. Only the payload's "action"
  // tells it from a later edit, so a reader of the timeline must look there.
  EXPECT_EQ(page_data["timeline"][0]["eventType"], "contract.details.updated");
  EXPECT_EQ(page_data["timeline"][0]["payload"]["action"], "created");
  EXPECT_EQ(page_data["timeline"][0]["performedBy"]["email"], "alice@example.com");
  EXPECT_TRUE(page_data["workflowStatus"].is_null());
}

// One bad value for one field, with the text it must be refused with. The value is JSON, so a case
// can send null, a number, a string or a list.
struct Invalid {
  const char* field;
  nlohmann::json value;
  const char* error;
};

// Each case takes a fresh valid body and replaces a single field, so the first check to fail is
// the one for that field.
TEST_F(ContractsRecord, CreationRefusesWithTheFirstFailingCheck) {
  // The values sit on both sides of the limits. "101" and 120 exceed a percentage and "-0.5" falls
  // below it, while a maximum value is bounded only from below. Day and month counts must be whole
  // and at least 1, so 0, "14.5" and -3 fail. Two spaces are long enough for a title but count as
  // blank.
  const Invalid cases[] = {
      {"title", "A", "Title must be at least 2 characters."},
      {"title", "  ", "Title must be at least 2 characters."},
      {"contractTypeId", nullptr, "Please select a contract type"},
      {"contractTypeId", "not-a-type", "Please select a contract type"},
      {"contractStatusId", "", "Please select a contract status"},
      {"contractedOrganisationId", "", "Please select a contracted organisation"},
      {"contractedOrganisationId", "elsewhere", "Please select a contracted organisation"},
      {"contactIds", nlohmann::json::array(), "Please select at least one contact"},
      {"startDate", "2025-02-30", "Please select a valid date."},
      {"actualCompletionDate", "soon", "Please select a valid date."},
      {"retentionInitialRate", "101", "Initial retention rate must be between 0 and 100"},
      {"retentionMaxValue", -1, "Max retention value must be positive"},
      {"retentionVariationInitialRate", "abc", "Variation initial rate must be between 0 and 100"},
      {"retentionVariationMaxValue", "-5", "Variation max retention value must be positive"},
      {"retentionReleaseTriggerMinApproval", 120,
       "Min approval percentage must be between 0 and 100"},
      {"retentionReleaseTriggerInitialReleaseAmount", "-0.5",
       "Initial release amount must be between 0 and 100"},
      {"paymentTermsDays", 0, "Payment terms days must be a positive whole number"},
      {"paymentTermsDays", "14.5", "Payment terms days must be a positive whole number"},
      {"warrantyPeriodMonths", -3, "Warranty period must be a positive whole number"},
      {"claimStartingNumber", "x", "Claim starting number must be a positive whole number"},
      {"items", {{{"type", "item"}, {"description", " "}}}, "Description is required"},
  };
  for (const Invalid& invalid : cases) {
    nlohmann::json body = contract_body();
    body[invalid.field] = invalid.value;
    const ApiReply reply = api.post("/api/projects/" + p.id + "/contracts", body, alice.cookie());
    EXPECT_EQ(reply.status, 400) << invalid.field << " " << invalid.value.dump();
    EXPECT_EQ(reply.body.value("error", ""), invalid.error) << invalid.field;
    // The default is true, so a reply that leaves "success" out fails as well.
    EXPECT_FALSE(reply.body.value("success", true));
  }
  // A contact of another organisation is no contact of this one.
  nlohmann::json body = contract_body();
  body["contactIds"] = {"someone-else"};
  EXPECT_EQ(api.post("/api/projects/" + p.id + "/contracts", body, alice.cookie())
                .body.value("error", ""),
            "Please select at least one contact");
  // Empty optional numbers are none, and decimal text is read.
  body = contract_body();
  // An empty string is stored as no value and read back as null, "12" comes back as the number 12,
  // and "7.5" stays text like the other rates.
  body["paymentTermsDays"] = "";
  body["retentionInitialRate"] = "7.5";
  body["warrantyPeriodMonths"] = "12";
  const std::string id = create(body, alice);
  const nlohmann::json contract = details(id)["contract"];
  EXPECT_TRUE(contract["paymentTermsDays"].is_null());
  EXPECT_EQ(contract["warrantyPeriodMonths"], 12);
  EXPECT_EQ(contract["retentionInitialRate"], "7.5");
  // Nothing was created by the refusals.
  EXPECT_EQ(store().list(p.id)->size(), 1u);
}

// The totalValue sent with an item must not count. The amounts sent, 500 and 1, differ from
// quantity times rate, so trusting them would give a different total.
TEST_F(ContractsRecord, TotalsComeFromQuantityAndRateAndApprovedVariations) {
  const std::string id = create(alice);
  const nlohmann::json items = {
      {{"id", "s1"}, {"type", "section"}, {"description", "Structure"}, {"order", 0}},
      {{"id", "i1"},
       {"type", "item"},
       {"parentId", "s1"},
       {"level", 1},
       {"description", "Columns"},
       {"quantity", 0},
       {"rate", 250},
       {"totalValue", 500},
       {"order", 0}},
      {{"id", "i2"},
       {"type", "item"},
       {"parentId", "s1"},
       {"level", 1},
       {"description", "Walls"},
       {"quantity", "2.5"},
       {"rate", "400.25"},
       {"totalValue", 1},
       {"order", 1}},
  };
  const ApiReply saved = save_schedule(id, items, alice);
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body["message"], "Schedule updated");
  // 0 × 250 is 0 and 2.5 × 400.25 is 1000.625, which is answered as 1000.63. The section has no
  // quantity or rate and adds nothing.
  EXPECT_EQ(saved.body["totalContractValue"], "1000.63");
  ASSERT_EQ(saved.body["scheduleItems"].size(), 3u);
  // Index 1 is "Columns". Its quantity of 0 is a real value, so the line total is 0 and does not
  // fall back to the 500 that was sent.
  EXPECT_DOUBLE_EQ(saved.body["scheduleItems"][1]["totalValue"].get<double>(), 0.0);

  ASSERT_TRUE(store().add_variation({id, "VAR-001", "Omit feature wall", -1500, "approved"}));
  ASSERT_TRUE(store().add_variation({id, "VAR-002", "Extra footing", 900, "draft"}));
  const nlohmann::json page_data = details(id);
  // 1000.63 less the approved 1500 is -499.37. The draft variation of 900 is left out, and the
  // total may go below zero.
  EXPECT_EQ(page_data["contract"]["totalContractValue"], "-499.37");
  EXPECT_DOUBLE_EQ(page_data["approvedVariationsTotal"].get<double>(), -1500.0);
  ASSERT_EQ(page_data["approvedVariations"].size(), 1u);
  EXPECT_EQ(page_data["timeline"][0]["eventType"], "contract.schedule.updated");
  // The section is counted along with the two items.
  EXPECT_EQ(page_data["timeline"][0]["payload"]["itemCount"], 3);
  const ApiReply reply = api.get(page("register"), alice.cookie());
  // The register sends the same total as a number where the contract's page sends text, and the
  // two must agree.
  EXPECT_DOUBLE_EQ(reply.body["contracts"]["data"][0]["totalScheduleOfValues"].get<double>(),
                   -499.37);
}

// Bob's save is refused because of who he is. The other three are sent by alice and fail on the
// action, the contract id and the item's description in turn.
TEST_F(ContractsRecord, ScheduleSavesNeedTheHostEditor) {
  const std::string id = create(alice);
  EXPECT_EQ(save_schedule(id, nlohmann::json::array(), bob).status, 403);
  EXPECT_EQ(api.post(record(id, "/contractdetails"), {{"action", "rename"}}, alice.cookie()).status,
            400);
  EXPECT_EQ(save_schedule("missing", nlohmann::json::array(), alice).status, 404);
  EXPECT_EQ(
      save_schedule(id, {{{"type", "item"}, {"description", ""}}}, alice).body.value("message", ""),
      "Description is required");
}

// One contract has approved entries and must stay, the other has only a submitted claim and may
// go.
TEST_F(ContractsRecord, DeletionIsRefusedWhileApprovedClaimsOrVariationsExist) {
  const std::string kept = create(alice);
  ASSERT_TRUE(store().add_claim({kept, 1, "approved", 1000, 100, std::nullopt}));
  ASSERT_TRUE(store().add_variation({kept, "VAR-001", "Extra", 100, "approved"}));
  ASSERT_TRUE(store().add_variation({kept, "VAR-002", "More", 100, "approved"}));
  const ApiReply refused = api.call("DELETE", record(kept), nullptr, alice.cookie());
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["message"], "This contract cannot be deleted");
  // One claim and two variations are used so that the singular and the plural wording are both
  // checked.
  EXPECT_EQ(refused.body["details"], "It has 1 approved progress claim and 2 approved variations.");
  EXPECT_TRUE(*store().find(p.id, kept));

  const std::string gone = create(alice);
  ASSERT_TRUE(store().add_claim({gone, 1, "submitted", 1000, 0, std::nullopt}));
  // Bob tries while the contract can still be deleted, so the 403 comes from his rights and not
  // from the contract's state.
  EXPECT_EQ(api.call("DELETE", record(gone), nullptr, bob.cookie()).status, 403);
  const ApiReply deleted = api.call("DELETE", record(gone), nullptr, alice.cookie());
  EXPECT_EQ(deleted.status, 200) << deleted.text;
  EXPECT_EQ(deleted.body["message"], "Contract deleted successfully");
  EXPECT_FALSE(*store().find(p.id, gone));
  // The contract is also known through the general record lookup, so deletion has to clear it
  // there too, or the id would still resolve.
  EXPECT_FALSE(*server.storage().find_record(gone));
  EXPECT_EQ(api.call("DELETE", record(gone), nullptr, alice.cookie()).status, 404);
}

// The contract is created before the project is archived, because creation is itself one of the
// writes refused afterwards. All the calls are alice's, who can make them on an open project.
TEST_F(ContractsRecord, AnArchivedProjectRefusesEveryContractWrite) {
  const std::string id = create(alice);
  ASSERT_TRUE(server.storage().set_project_archived(p.id, std::string("2025-01-01T00:00:00Z")));
  EXPECT_EQ(
      api.post("/api/projects/" + p.id + "/contracts", contract_body(), alice.cookie()).status,
      403);
  EXPECT_EQ(save_schedule(id, nlohmann::json::array(), alice).status, 403);
  EXPECT_EQ(api.call("DELETE", record(id), nullptr, alice.cookie()).status, 403);
  // Reading still works, and tells nobody they may edit.
  const ApiReply register_page = api.get(page("register"), alice.cookie());
  ASSERT_EQ(register_page.status, 200);
  // The permission flags take the archived state into account, so the client does not offer alice
  // actions that would answer 403.
  EXPECT_FALSE(register_page.body["contracts"]["permissions"]["canCreate"].get<bool>());
  EXPECT_FALSE(details(id)["permissions"]["canEditContract"].get<bool>());
}

}  // namespace
}  // namespace ostrel::service::testing
