// Budget codes over HTTPS: the cost code tree (levels follow parents, no code under itself,
// parents with children stay), cost types, their defaults, and which of them a project uses.

#include <gtest/gtest.h>

#include "support/settings_world.hpp"

namespace ostrel::service::testing {
namespace {

// Drives the cost code and cost type calls the way a client would, then reads the organisation's
// tools and the project's page back to see what was stored. The fixture creates codes as Alice in
// organisation A and hands back ids, which later requests use as parents, targets or path
// segments. tree() turns the stored list into pairs, so one comparison covers sequence and depth
// together. Steps within a test build on each other: an expected tree or count holds only after
// the writes above it, in that order.
const std::string kTemplates = "/api/contracts/templates";

// Adds cost code helpers to SettingsWorld, which supplies the accounts, both organisations, the
// projects and the request functions used here.
class BudgetCodes : public SettingsWorld {
 protected:
  // Returns the new code's id, so a result can be passed straight in as the parent of the next
  // call; a parent therefore has to be created before its children.
  std::string code(const std::string& text, const std::string& parent = "",
                   std::optional<double> order = std::nullopt) {
    // An empty parent is sent as an explicit null, which makes a top-level code. code("04") reads
    // back at level 1 although the body claims 99.
    nlohmann::json body = {
        {"code", text},
        {"name", "Trade " + text},
        {"description", nullptr},
        {"parentCostCodeId", parent.empty() ? nlohmann::json() : nlohmann::json(parent)},
        {"level", 99},  // the service decides
        {"organisationId", a()}};
    // Without an order the key is left out of the body rather than sent as null, which leaves the
    // position to the service.
    if (order) {
      body["order"] = *order;
    }
    return create(kTemplates + "/cost-codes", body, "costCode", alice);
  }
  // Code text and level of each code, in the order the organisation's list gives them.
  std::vector<std::pair<std::string, int>> tree() {
    std::vector<std::pair<std::string, int>> rows;
    const nlohmann::json tools = organisation_tools();
    // Rows are taken as they come, without sorting, because the sequence is part of what the tests
    // compare.
    for (const nlohmann::json& row : tools["costCodes"]) {
      rows.emplace_back(row["code"], row["level"]);
    }
    return rows;
  }
  // Sends the moves as one batch under "costCodes" and returns the raw reply, so that a test can
  // expect a refusal as well as a success.
  ApiReply reorder(const nlohmann::json& moves) {
    return call("PUT", kTemplates + "/cost-codes/reorder", {{"costCodes", moves}}, alice);
  }
};

TEST_F(BudgetCodes, TheTreeKeepsLevelsWithParentsAndNeverHoldsACodeUnderItself) {
  const std::string concrete = code("04");
  const std::string footings = code("04.01", concrete);
  // Pads sits two steps below concrete, so putting concrete under it makes a loop that passes
  // through footings and not just a direct one.
  const std::string pads = code("04.01.01", footings);
  const std::string steel = code("05");
  using Rows = std::vector<std::pair<std::string, int>>;
  // Levels count from 1 at the top: "04" has no parent, "04.01" is 1 + 1 = 2, and "04.01.01" is 2
  // + 1 = 3.
  EXPECT_EQ(tree(), (Rows{{"04", 1}, {"04.01", 2}, {"04.01.01", 3}, {"05", 1}}));

  // Into its own descendant, or under itself: refused, and nothing moves.
  for (const auto& [id, parent] : {std::pair{concrete, pads}, std::pair{footings, footings}}) {
    // A legal move of steel comes first in the batch. If moves were applied one by one until the
    // bad one, steel's new order would already be stored.
    const ApiReply refused =
        reorder({{{"id", steel}, {"order", 0.5}, {"parentCostCodeId", nullptr}},
                 {{"id", id}, {"order", 1}, {"parentCostCodeId", parent}}});
    EXPECT_EQ(refused.status, 400) << refused.text;
  }
  // A single edit can close a loop just as a reorder can. Here concrete would go under its own
  // child footings, so this path has to make the same check.
  EXPECT_EQ(call("PUT", kTemplates + "/cost-codes/" + concrete,
                 {{"code", "04"}, {"name", "Concrete"}, {"parentCostCodeId", footings}}, alice)
                .status,
            400);
  // The same rows as before the three refused requests.
  EXPECT_EQ(tree(), (Rows{{"04", 1}, {"04.01", 2}, {"04.01.01", 3}, {"05", 1}}));

  // Moving a branch takes its children down a level with it; order is kept fractional.
  const ApiReply moved = reorder({{{"id", footings}, {"order", 1.5}, {"parentCostCodeId", steel}},
                                  {{"id", concrete}, {"order", 2}, {"parentCostCodeId", nullptr}},
                                  {{"id", steel}, {"order", 1}, {"parentCostCodeId", nullptr}}});
  ASSERT_EQ(moved.status, 200) << moved.text;
  EXPECT_EQ(moved.body["message"], "Cost code hierarchy updated successfully");
  // Steel has order 1 and comes first, with footings below it at level 2. Pads was not in the
  // batch, yet stays under footings at level 3. Concrete, with order 2, is now last and has no
  // children.
  EXPECT_EQ(tree(), (Rows{{"05", 1}, {"04.01", 2}, {"04.01.01", 3}, {"04", 1}}));
  const nlohmann::json footing_row = entry_with_id(organisation_tools()["costCodes"], footings);
  // Storing the order as a whole number would lose the half.
  EXPECT_EQ(footing_row["order"], 1.5);
  EXPECT_EQ(footing_row["parentCostCodeId"], steel);

  // Back to the top through an edit: the child follows.
  const ApiReply edited =
      call("PUT", kTemplates + "/cost-codes/" + footings,
           {{"code", "04.01"}, {"name", "Footings"}, {"parentCostCodeId", nullptr}, {"order", 3}},
           alice);
  ASSERT_EQ(edited.status, 200) << edited.text;
  EXPECT_EQ(edited.body["costCode"]["level"], 1);
  // Order 3 puts footings after steel (1) and concrete (2). Pads was not named in the edit, but
  // its level drops from 3 to 2 because its parent is now at 1.
  EXPECT_EQ(tree(), (Rows{{"05", 1}, {"04", 1}, {"04.01", 1}, {"04.01.01", 2}}));
}

TEST_F(BudgetCodes, ACodeWithChildrenIsNotDeleted) {
  const std::string concrete = code("04");
  const std::string slabs = code("04.02", concrete);
  const ApiReply refused = call("DELETE", kTemplates + "/cost-codes/" + concrete, nullptr, alice);
  // The request is well formed and Alice may make it; what stands in the way is the present state
  // of the tree, hence 409 and not 400 or 403.
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["message"], "Cost code has child codes. Move or delete them first.");
  // Children go first. Once slabs is gone, the same request for concrete that was refused above
  // succeeds.
  ASSERT_EQ(call("DELETE", kTemplates + "/cost-codes/" + slabs, nullptr, alice).status, 200);
  const ApiReply removed = call("DELETE", kTemplates + "/cost-codes/" + concrete, nullptr, alice);
  ASSERT_EQ(removed.status, 200);
  EXPECT_EQ(removed.body["message"], "Cost code deleted successfully");
  EXPECT_TRUE(organisation_tools()["costCodes"].empty());
}

TEST_F(BudgetCodes, NewCodesGoLastAndCodesAreUniquePerOrganisation) {
  // Gives the organisation a highest order of 7, so the next code's position can be told apart
  // from a simple count of codes.
  code("01", "", 7);
  const ApiReply made =
      call("POST", kTemplates + "/cost-codes",
           {{"code", "02"}, {"name", "Demolition"}, {"organisationId", a()}}, alice);
  ASSERT_EQ(made.status, 200) << made.text;
  EXPECT_EQ(made.body["message"], "Cost code added successfully");
  // One past the highest order in use: 7 + 1 = 8. Going by the number of codes would have given 1
  // or 2.
  EXPECT_EQ(made.body["costCode"]["order"], 8);
  EXPECT_EQ(made.body["costCode"]["level"], 1);
  // The name differs and the code is the same, so it is the code that has to be unique.
  EXPECT_EQ(call("POST", kTemplates + "/cost-codes",
                 {{"code", "02"}, {"name", "Again"}, {"organisationId", a()}}, alice)
                .status,
            409);
  // Another organisation may use the same code, and cannot hang its codes under A's.
  EXPECT_EQ(call("POST", kTemplates + "/cost-codes",
                 {{"code", "02"}, {"name", "Theirs"}, {"organisationId", b()}}, carol)
                .status,
            200);
  const ApiReply foreign_parent = call("POST", kTemplates + "/cost-codes",
                                       {{"code", "09"},
                                        {"name", "Theirs"},
                                        {"parentCostCodeId", made.body["costCode"]["id"]},
                                        {"organisationId", b()}},
                                       carol);
  // The parent exists, but in organisation A. Carol gets the answer for a parent that cannot be
  // found, which does not tell her that the id is in use elsewhere.
  EXPECT_EQ(foreign_parent.status, 400);
  EXPECT_EQ(foreign_parent.body["message"], "Parent code not found");

  const std::string type = create(
      kTemplates + "/cost-types",
      {{"code", "MAT"}, {"name", "Materials"}, {"description", nullptr}, {"organisationId", a()}},
      "costType", alice);
  ASSERT_FALSE(type.empty());
  EXPECT_EQ(call("POST", kTemplates + "/cost-types",
                 {{"code", "MAT"}, {"name", "Materials again"}, {"organisationId", a()}}, alice)
                .status,
            409);
  // The edit keeps the code "MAT". The uniqueness check must leave out the entry being edited, or
  // no type could be renamed without changing its code too.
  const ApiReply renamed =
      call("PUT", kTemplates + "/cost-types/" + type,
           {{"code", "MAT"}, {"name", "Material"}, {"description", "Supply"}}, alice);
  ASSERT_EQ(renamed.status, 200) << renamed.text;
  EXPECT_EQ(renamed.body["message"], "Cost type updated successfully");
  EXPECT_EQ(renamed.body["costType"]["description"], "Supply");
}

TEST_F(BudgetCodes, ForeignOrganisationsAndPlainMembersCannotChangeTheCodes) {
  const std::string concrete = code("04");
  const std::string type =
      create(kTemplates + "/cost-types",
             {{"code", "LAB"}, {"name", "Labour"}, {"organisationId", a()}}, "costType", alice);
  // Holds Carol's expected status only, since hers varies with the call while Bob's is 403
  // wherever the loop tries him.
  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
    int carol_status;
  };
  // Carol gets 404 where the request points at an entry of A by id, as if it did not exist, and
  // 403 where it names organisation A itself, as the defaults call does.
  const std::vector<Case> cases = {
      {"PUT", kTemplates + "/cost-codes/" + concrete, {{"code", "X"}, {"name", "X"}}, 404},
      {"DELETE", kTemplates + "/cost-codes/" + concrete, nullptr, 404},
      {"PUT",
       kTemplates + "/cost-codes/reorder",
       {{"costCodes", {{{"id", concrete}, {"order", 5}, {"parentCostCodeId", nullptr}}}}},
       404},
      {"PUT", kTemplates + "/cost-types/" + type, {{"code", "X"}, {"name", "X"}}, 404},
      {"DELETE", kTemplates + "/cost-types/" + type, nullptr, 404},
      {"POST", "/api/budget/templates/cost-codes/defaults", {{"organisationId", a()}}, 403},
      {"POST",
       "/api/contracts/cost-codes/activate",
       {{"costCodeId", concrete}, {"projectId", q.id}, {"isActive", true}},
       404},
      {"POST",
       "/api/contracts/cost-types/activate",
       {{"costTypeId", type}, {"projectId", q.id}, {"isActive", true}},
       404},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.method, c.path, c.body, carol).status, c.carol_status) << c.path;
    if (c.carol_status == 404 && c.path.find("activate") != std::string::npos) {
      continue;  // Bob is no member of Q; his own project's case is below
    }
    EXPECT_EQ(call(c.method, c.path, c.body, bob).status, 403) << c.path;
  }
  // Project P instead of Q: here Bob gets past the question of the project and is refused for lack
  // of the right to change its settings.
  EXPECT_EQ(call("POST", "/api/contracts/cost-codes/activate",
                 {{"costCodeId", concrete}, {"projectId", p.id}, {"isActive", true}}, bob)
                .status,
            403);
  // Still just "04": neither Carol's nor Bob's delete removed it, and neither of their calls for
  // the defaults added codes beside it.
  EXPECT_EQ(organisation_tools()["costCodes"].size(), 1u);
}

TEST_F(BudgetCodes, DefaultsAreMadeOnceAndProjectsSwitchCodesOnOneByOne) {
  const ApiReply types =
      call("POST", "/api/budget/templates/cost-types/defaults", {{"organisationId", a()}}, alice);
  ASSERT_EQ(types.status, 200) << types.text;
  EXPECT_EQ(types.body["message"], "Default cost types created successfully");
  ASSERT_EQ(types.body["costTypes"].size(), 5u);
  code("04");  // one of the defaults, made by hand first
  const ApiReply codes =
      call("POST", "/api/budget/templates/cost-codes/defaults", {{"organisationId", a()}}, alice);
  ASSERT_EQ(codes.status, 200) << codes.text;
  EXPECT_EQ(codes.body["message"], "Default cost codes created successfully");
  // A repeated call succeeds but lists just what it created, so an empty list shows that nothing
  // was made twice.
  for (const char* path :
       {"/api/budget/templates/cost-types/defaults", "/api/budget/templates/cost-codes/defaults"}) {
    const ApiReply again = call("POST", path, {{"organisationId", a()}}, alice);
    ASSERT_EQ(again.status, 200);
    // The two replies use different keys. Asking with contains() first matters because reading a
    // missing key from a const JSON object is undefined.
    EXPECT_TRUE(
        (again.body.contains("costTypes") ? again.body["costTypes"] : again.body["costCodes"])
            .empty())
        << path;
  }
  const nlohmann::json tools = organisation_tools();
  int concretes = 0;
  std::string footings;
  for (const nlohmann::json& row : tools["costCodes"]) {
    // Counts the matches instead of stopping at the first, so a second "04" beside the hand-made
    // one would give 2.
    concretes += row["code"] == "04" ? 1 : 0;
    if (row["code"] == "04.01") {
      footings = row["id"];
      EXPECT_EQ(row["level"], 2);
      EXPECT_EQ(row["name"], "Footings");
    }
  }
  EXPECT_EQ(concretes, 1);
  // The id is used in the parent check and in the switch requests below, which would mean nothing
  // with an empty string.
  ASSERT_FALSE(footings.empty());
  // The hand-made "04" became the parent of the default concrete codes.
  EXPECT_FALSE(entry_with_id(tools["costCodes"], footings)["parentCostCodeId"].is_null());

  // Nothing is active in a project until it is switched on; each switch answers for itself.
  nlohmann::json page = project_page("budget-codes");
  for (const char* list : {"costTypes", "costCodes"}) {
    for (const nlohmann::json& row : page[list]) {
      EXPECT_EQ(row["isActive"], false) << row;
    }
  }
  const std::string labour = page["costTypes"][0]["id"];
  const ApiReply on =
      call("POST", "/api/contracts/cost-types/activate",
           {{"costTypeId", labour}, {"projectId", p.id}, {"isActive", true}}, alice);
  ASSERT_EQ(on.status, 200) << on.text;
  EXPECT_EQ(on.body["message"], "Cost type activated for project");
  const ApiReply code_on =
      call("POST", "/api/contracts/cost-codes/activate",
           {{"costCodeId", footings}, {"projectId", p.id}, {"isActive", true}}, alice);
  ASSERT_EQ(code_on.status, 200);
  EXPECT_EQ(code_on.body["message"], "Cost code activated for project");
  // Footings is switched on and off again while the cost type stays on, so the page read
  // afterwards must show one of each.
  const ApiReply code_off =
      call("POST", "/api/contracts/cost-codes/activate",
           {{"costCodeId", footings}, {"projectId", p.id}, {"isActive", false}}, alice);
  EXPECT_EQ(code_off.body["message"], "Cost code deactivated for project");
  // The earlier page is a snapshot from before the switches and has to be fetched again.
  page = project_page("budget-codes");
  EXPECT_EQ(entry_with_id(page["costTypes"], labour)["isActive"], true);
  EXPECT_EQ(entry_with_id(page["costCodes"], footings)["isActive"], false);
}

}  // namespace
}  // namespace ostrel::service::testing
