// Saved register views: what a view may hold, who sees which view, and who may change it.
// Three people: A runs organisation O and its project P1; B is a plain member of both; C runs
// another organisation OC and its project P2.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "presets/preset_routes.hpp"
#include "presets/preset_rules.hpp"
#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Calls the rule function directly, without a service, so the route tests below need to cover only
// how a refusal is reported. A configuration may leave out any of its four keys, but a key outside
// them is refused, both at the top level and inside a filter entry.
TEST(PresetRules, ConfigHoldsOnlyTheTableStateItRestores) {
  struct Case {
    const char* config;
    bool valid;
  };
  // Each refused row breaks one thing only, so a failure points at one rule: the wrong kind of
  // document, an unknown key, the wrong container, a missing id or value, or a member of the wrong
  // type. A filter's value is the loose part: lists of strings and lists of numbers both pass.
  const std::vector<Case> cases = {
      {R"({})", true},
      {R"({"sorting":[{"id":"name","desc":true}],"columnFilters":[{"id":"status","value":["open","a,b"]}],
           "grouping":["status"],"columnVisibility":{"notes":false}})",
       true},
      {R"({"columnFilters":[{"id":"value","value":[100,500]}]})", true},
      {R"([])", false},
      {R"(null)", false},
      {R"("sorting")", false},
      {R"({"search":"pump"})", false},
      {R"({"sorting":{"id":"name"}})", false},
      {R"({"sorting":[{"desc":true}]})", false},
      {R"({"sorting":[{"id":"name","desc":"yes"}]})", false},
      {R"({"columnFilters":[{"id":"status"}]})", false},
      {R"({"columnFilters":[{"id":"status","value":1,"extra":2}]})", false},
      {R"({"grouping":["status",3]})", false},
      {R"({"columnVisibility":{"notes":"no"}})", false},
      {R"({"columnVisibility":[]})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_preset_config(nlohmann::json::parse(c.config)), c.valid) << c.config;
  }
  // The shape is legal, one filter with an id and a value, so only the size of the text can be the
  // reason for the refusal.
  nlohmann::json large = {
      {"columnFilters", {{{"id", "name"}, {"value", std::string(70000, 'x')}}}}};
  EXPECT_FALSE(is_valid_preset_config(large));
}

// Both limits are inclusive at 100: the tests try 100, which passes, and 101, which does not.
TEST(PresetRules, TableKeysAndNames) {
  EXPECT_TRUE(is_valid_table_key("contracts-register"));
  EXPECT_TRUE(is_valid_table_key(std::string(100, 'a')));
  // One cause per key: empty, a capital letter, an underscore, a space, path characters, and one
  // character too many.
  const std::vector<std::string> bad_keys = {"",    "Contracts", "contracts_register",
                                             "a b", "../x",      std::string(101, 'a')};
  for (const std::string& key : bad_keys) {
    EXPECT_FALSE(is_valid_table_key(key)) << key;
  }
  // The rule returns the name to store, not just a verdict: the trimmed text, or nothing when the
  // name cannot be used.
  EXPECT_EQ(preset_name("  Open items \n"), "Open items");
  EXPECT_EQ(preset_name(std::string(100, 'e')), std::string(100, 'e'));
  // Characters, not bytes: 100 two-byte letters fit.
  std::string accented;
  // The string ends up 200 bytes long, so a limit that counted bytes would refuse it.
  for (int i = 0; i < 100; ++i) {
    accented += "\xC3\xA9";
  }
  EXPECT_EQ(preset_name(accented), accented);
  // Trimming comes before the check for emptiness, so blanks alone leave no name.
  EXPECT_FALSE(preset_name("   "));
  EXPECT_FALSE(preset_name(std::string(101, 'e')));
}

class TablePresets : public ::testing::Test {
 protected:
  // Members are built in the order they are declared and destroyed in reverse. The directory must
  // come before the service that keeps its data there, and the service before the client and
  // accounts that use it. GoogleTest builds a new fixture for each test, so no views carry over
  // from one test to another.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount a = make_account(server.storage(), server.sessions(), "a@example.com");
  TestAccount b = make_account(server.storage(), server.sessions(), "b@example.com");
  TestAccount c = make_account(server.storage(), server.sessions(), "c@example.com");
  // These refer into the accounts above, so they must stay declared after them.
  Organisation& o = a.organisation;
  Organisation& oc = c.organisation;
  Project p1 = make_project(server.storage(), a.organisation, "P1");
  Project p2 = make_project(server.storage(), c.organisation, "P2");

  // Project and organisation membership are separate records, and B needs both: the project one to
  // see project views of P1, the organisation one to see the views shared across O. The calls
  // without a template kind use the helper's default; B is explicitly a plain member.
  void SetUp() override {
    add_to_project(server.storage(), p1, a.user);
    add_to_project(server.storage(), p1, b.user, TemplateKind::member);
    // A fatal failure here keeps the test body from running, so no test judges B's access without
    // the membership.
    ASSERT_TRUE(server.storage().put_organisation_member_as(o.id, b.user.id, TemplateKind::member));
    add_to_project(server.storage(), p2, c.user);
  }

  // Returns the reply without judging it, so that the tests of refusals can use it too; saved() is
  // the variant that insists on success. The configuration is the same for every view and is
  // compared in full later.
  ApiReply save(const TestAccount& who, const std::string& name, const std::string& scope,
                const std::optional<std::string>& organisation_id,
                const std::optional<std::string>& project_id,
                const std::string& table_key = "contracts-register") {
    // The extra pair of braces around the sorting entry makes a list holding one object. Without
    // it "sorting" would be a bare object, which the configuration rules refuse.
    nlohmann::json body = {{"name", name},
                           {"scope", scope},
                           {"tableKey", table_key},
                           {"config", {{"sorting", {{{"id", "name"}, {"desc", false}}}}}}};
    // An absent id is left out of the body altogether, not sent as null, which is how the "is
    // required" refusals are reached.
    if (organisation_id) {
      body["organisationId"] = *organisation_id;
    }
    if (project_id) {
      body["projectId"] = *project_id;
    }
    return api.post("/api/data-table-presets", body, who.cookie());
  }

  // Saves and returns the view's id, failing the test when the service refuses.
  std::string saved(const TestAccount& who, const std::string& name, const std::string& scope,
                    const std::optional<std::string>& organisation_id,
                    const std::optional<std::string>& project_id) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. After a refusal the id is empty, and the reply's data is not touched.
    const ApiReply reply = save(who, name, scope, organisation_id, project_id);
    EXPECT_EQ(reply.status, 200) << name << ": " << reply.text;
    return reply.status == 200 ? reply.body["data"]["id"].get<std::string>() : std::string();
  }

  // The names of the views the caller is given, in the order given.
  std::vector<std::string> listed(const TestAccount& who, const std::string& query) {
    // The query goes into the address as it is, so callers join its parameters themselves.
    const ApiReply reply = api.get("/api/data-table-presets?" + query, who.cookie());
    EXPECT_EQ(reply.status, 200) << query << ": " << reply.text;
    std::vector<std::string> names;
    for (const nlohmann::json& view : reply.body["data"]) {
      names.push_back(view["name"]);
    }
    return names;
  }
};

TEST_F(TablePresets, EachPersonSeesOwnViewsAndThoseSharedWhereTheyBelong) {
  // The order of saving fixes the expected lists, which run newest first: A saves user, project,
  // organisation and gets back organisation, project, user.
  saved(a, "a-user", "user", o.id, p1.id);
  saved(a, "a-project", "project", o.id, p1.id);
  saved(a, "a-organisation", "organisation", o.id, std::nullopt);
  saved(c, "c-user", "user", oc.id, p2.id);
  // Saved with a project id alone, yet expected below when the query names both OC and P2.
  saved(c, "c-project", "project", std::nullopt, p2.id);
  saved(c, "c-organisation", "organisation", oc.id, std::nullopt);
  // Saved in B's own organisation, so it must stay out of B's lists for P1 and O and appear only
  // when the query names no place.
  saved(b, "b-user-elsewhere", "user", b.organisation.id, std::nullopt);

  using Names = std::vector<std::string>;
  const std::string key = "tableKey=contracts-register";
  const std::string in_p1 = key + "&organisationId=" + o.id + "&projectId=" + p1.id;
  const std::string in_p2 = key + "&organisationId=" + oc.id + "&projectId=" + p2.id;
  const std::string p2_under_o = key + "&organisationId=" + o.id + "&projectId=" + p2.id;
  const std::string in_o = key + "&organisationId=" + o.id;
  // The account is held by reference; the accounts belong to the fixture and outlive the table.
  struct Case {
    const TestAccount& who;
    std::string query;
    Names expected;  // newest first
  };
  // The places in the query narrow the caller's own views as well as the shared ones. With O
  // alone, A still gets a-user, although it was saved in P1, but not a-project, which needs the
  // project named. With P1 alone it is a-organisation that drops out. The last row names the same
  // places under another table key and finds nothing.
  const std::vector<Case> cases = {
      {a, in_p1, {"a-organisation", "a-project", "a-user"}},
      {b, in_p1, {"a-organisation", "a-project"}},
      {c, in_p1, {}},
      {a, in_p2, {}},
      {b, in_p2, {}},
      {c, in_p2, {"c-organisation", "c-project", "c-user"}},
      // A project named under an organisation that does not own it adds nothing.
      {c, p2_under_o, {}},
      {a, in_o, {"a-organisation", "a-user"}},
      {b, in_o, {"a-organisation"}},
      {c, in_o, {}},
      {a, key + "&projectId=" + p1.id, {"a-project", "a-user"}},
      {b, key, {"b-user-elsewhere"}},
      {a, "tableKey=documents-register&organisationId=" + o.id + "&projectId=" + p1.id, {}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(listed(test.who, test.query), test.expected)
        << test.who.user.email << " ?" << test.query;
  }

  // Read as B, whose list for P1 is a-organisation then a-project, so index 1 is the project view.
  // Its creator must be A, not the person reading it.
  const ApiReply reply = api.get("/api/data-table-presets?" + in_p1, b.cookie());
  const nlohmann::json& view = reply.body["data"][1];
  EXPECT_EQ(view["scope"], "project");
  EXPECT_EQ(view["tableKey"], "contracts-register");
  EXPECT_EQ(view["organisationId"], o.id);
  EXPECT_EQ(view["projectId"], p1.id);
  EXPECT_EQ(view["createdBy"], a.user.id);
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping and would
  // split the macro's arguments at the commas inside.
  EXPECT_EQ(view["config"], (nlohmann::json{{"sorting", {{{"id", "name"}, {"desc", false}}}}}));
  EXPECT_FALSE(view["createdAt"].get<std::string>().empty());
  // The view has not been changed since it was saved, so both times agree.
  EXPECT_EQ(view["updatedAt"], view["createdAt"]);
}

TEST_F(TablePresets, SavingIsRefusedOutsideTheCallersPlaces) {
  struct Case {
    const TestAccount& who;
    std::string scope;
    std::optional<std::string> organisation_id;
    std::optional<std::string> project_id;
    int status;
    std::string error;
  };
  // A missing id or an unknown scope gives 400, a place the caller may not use gives 403. A
  // belongs to P1, but naming it under OC is answered as if A were no member. An unknown project
  // gets that same answer, so the reply does not tell whether the project exists.
  const std::vector<Case> cases = {
      {b, "organisation", o.id, std::nullopt, 403, std::string(text::kOrganisationViewsAdminOnly)},
      {c, "organisation", o.id, std::nullopt, 403, std::string(text::kOrganisationViewsAdminOnly)},
      {a, "organisation", std::nullopt, std::nullopt, 400, "organisationId is required"},
      {c, "project", std::nullopt, p1.id, 403, std::string(text::kNotProjectMember)},
      {a, "project", oc.id, p1.id, 403, std::string(text::kNotProjectMember)},
      {a, "project", o.id, std::nullopt, 400, "projectId is required"},
      {c, "user", o.id, std::nullopt, 403, std::string(text::kNotOrganisationMember)},
      {c, "user", std::nullopt, p1.id, 403, std::string(text::kNotProjectMember)},
      {a, "user", std::nullopt, "no-such-project", 403, std::string(text::kNotProjectMember)},
      {a, "everyone", std::nullopt, std::nullopt, 400, std::string(text::kInvalidViewScope)},
  };
  for (const Case& test : cases) {
    const ApiReply reply =
        save(test.who, "View", test.scope, test.organisation_id, test.project_id);
    EXPECT_EQ(reply.status, test.status) << test.who.user.email << " " << test.scope;
    // A reply without an error text compares as an empty string and shows up as a mismatch.
    EXPECT_EQ(reply.body.value("error", ""), test.error) << test.who.user.email << test.scope;
  }
  // None of the refused saves may leave a view behind. C's query names no place, so it would show
  // a view of C's saved anywhere.
  EXPECT_TRUE(listed(a, "tableKey=contracts-register&organisationId=" + o.id).empty());
  EXPECT_TRUE(listed(c, "tableKey=contracts-register").empty());

  // A plain member of a project of O (not of O itself) keeps views of their own there.
  TestAccount d = make_account(server.storage(), server.sessions(), "d@example.com");
  // D differs from C, who was refused at O above, only by this membership of one of O's projects.
  // That is enough for private views, both in P1 and at O as a whole.
  add_to_project(server.storage(), p1, d.user, TemplateKind::member);
  EXPECT_EQ(save(d, "Mine", "user", o.id, p1.id).status, 200);
  EXPECT_EQ(save(d, "Mine too", "user", o.id, std::nullopt).status, 200);
  // An organisation view belongs to the organisation, not to the project it was saved from.
  const ApiReply organisation_view = save(a, "All of O", "organisation", o.id, p1.id);
  ASSERT_EQ(organisation_view.status, 200) << organisation_view.text;
  EXPECT_TRUE(organisation_view.body["data"]["projectId"].is_null());
}

TEST_F(TablePresets, InvalidTableKeysNamesAndConfigurationsAreRefused) {
  const std::string path = "/api/data-table-presets";
  // Valid as it stands, and saved unchanged further down, so each refusal in the loop comes from
  // the one field that was replaced.
  const nlohmann::json good = {{"name", "Open"},
                               {"scope", "user"},
                               {"tableKey", "permits-register"},
                               {"config", nlohmann::json::object()}};
  struct Case {
    std::string field;
    nlohmann::json value;
    std::string_view error;
  };
  // A value of the wrong type, such as the number 7 for a table key, gets the same message as a
  // badly written one. The oversized filter text is 65 * 1024 = 66560 characters in an otherwise
  // legal shape.
  const std::vector<Case> cases = {
      {"tableKey", "Permits", text::kInvalidTableKey},
      {"tableKey", std::string(101, 'a'), text::kInvalidTableKey},
      {"tableKey", 7, text::kInvalidTableKey},
      {"name", " ", text::kInvalidViewName},
      {"name", std::string(101, 'n'), text::kInvalidViewName},
      {"config", nlohmann::json::array(), text::kInvalidViewConfig},
      {"config", {{"search", "pump"}}, text::kInvalidViewConfig},
      {"config",
       {{"columnFilters", {{{"id", "x"}, {"value", std::string(65 * 1024, 'x')}}}}},
       text::kInvalidViewConfig},
  };
  for (const Case& test : cases) {
    // A fresh copy for each row keeps one bad value from carrying over into the next.
    nlohmann::json body = good;
    body[test.field] = test.value;
    const ApiReply reply = api.post(path, body, a.cookie());
    EXPECT_EQ(reply.status, 400) << test.field;
    EXPECT_EQ(reply.body.value("error", ""), test.error) << test.field;
  }
  // Leaving the configuration out is refused, although an empty one is accepted below.
  nlohmann::json without_config = good;
  without_config.erase("config");
  EXPECT_EQ(api.post(path, without_config, a.cookie()).status, 400);
  // Listing needs a well-formed table key, and a missing one is refused like a bad one. The
  // request without a cookie uses a good key, so only the missing sign-in can cause its 401.
  EXPECT_EQ(api.get(path + "?tableKey=Bad_Key", a.cookie()).status, 400);
  EXPECT_EQ(api.get(path, a.cookie()).status, 400);
  EXPECT_EQ(api.get(path + "?tableKey=permits-register").status, 401);

  // A view saved with nothing but a search text in the table has an empty configuration.
  const ApiReply empty = api.post(path, good, a.cookie());
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.body["data"]["config"], nlohmann::json::object());
  EXPECT_EQ(empty.body["data"]["name"], "Open");

  // A owns this view, so the three refusals below are about the content of the change: a grouping
  // that is not a list, an empty name, and a change that names nothing to change.
  const std::string view = path + "/" + empty.body["data"]["id"].get<std::string>();
  EXPECT_EQ(api.call("PATCH", view, {{"config", {{"grouping", "status"}}}}, a.cookie()).status,
            400);
  EXPECT_EQ(api.call("PATCH", view, {{"name", ""}}, a.cookie()).status, 400);
  EXPECT_EQ(api.call("PATCH", view, nlohmann::json::object(), a.cookie()).status, 400);
}

TEST_F(TablePresets, OwnersAndAdministratorsChangeViewsOthersAreRefused) {
  // The order of saving matters for the list checked after the loop: newest first it is a_user,
  // a_organisation, b_project, a_project. The first three have been renamed by then, and
  // a_project, which only B and C tried to change, keeps its name.
  const std::string a_project = saved(a, "a-project", "project", o.id, p1.id);
  const std::string b_project = saved(b, "b-project", "project", o.id, p1.id);
  const std::string a_organisation = saved(a, "a-organisation", "organisation", o.id, std::nullopt);
  const std::string a_user = saved(a, "a-user", "user", o.id, p1.id);
  const std::string c_organisation =
      saved(c, "c-organisation", "organisation", oc.id, std::nullopt);

  // The status depends on what the caller can see: 404 for a view hidden from them, 403 for one
  // they see but may not change, 200 for its owner or an administrator.
  struct Case {
    const TestAccount& who;
    std::string id;
    int status;
  };
  // B is a plain member of P1 and O; A administers both; C belongs to neither.
  const std::vector<Case> cases = {
      {b, a_project, 403}, {c, a_project, 404}, {b, a_organisation, 403}, {c, a_organisation, 404},
      {b, a_user, 404},    {c, a_user, 404},    {a, c_organisation, 404}, {a, "no-such-view", 404},
      {b, b_project, 200}, {a, b_project, 200}, {a, a_organisation, 200}, {a, a_user, 200},
  };
  // Every row is tried as a rename, but only the refused rows as a deletion, so all five views
  // still exist after the loop.
  for (const std::string method : {"PATCH", "DELETE"}) {
    for (const Case& test : cases) {
      if (method == "DELETE" && test.status == 200) {
        continue;  // deleting comes below, once
      }
      const nlohmann::json body =
          method == "PATCH" ? nlohmann::json{{"name", "Renamed"}} : nlohmann::json();
      const ApiReply reply =
          api.call(method, "/api/data-table-presets/" + test.id, body, test.who.cookie());
      EXPECT_EQ(reply.status, test.status) << method << " by " << test.who.user.email;
      // A hidden view and an id that does not exist give the same 404 text, so the reply does not
      // reveal that a hidden view exists.
      if (test.status == 403) {
        EXPECT_EQ(reply.body.value("error", ""), text::kCannotChangeView);
      } else if (test.status == 404) {
        EXPECT_EQ(reply.body.value("error", ""), text::kViewNotFound);
      }
    }
  }
  // Only the views their owners or administrators renamed changed.
  EXPECT_EQ(listed(a, "tableKey=contracts-register&organisationId=" + o.id + "&projectId=" + p1.id),
            (std::vector<std::string>{"Renamed", "Renamed", "Renamed", "a-project"}));
  // A's attempts to rename and to delete this view were both refused, so C still finds it under
  // its first name.
  EXPECT_EQ(listed(c, "tableKey=contracts-register&organisationId=" + oc.id),
            std::vector<std::string>{"c-organisation"});

  // A new configuration replaces the old one and leaves the name.
  const nlohmann::json config = {{"columnFilters", {{{"id", "status"}, {"value", {"open"}}}}},
                                 {"columnVisibility", {{"notes", false}}}};
  const ApiReply updated =
      api.call("PATCH", "/api/data-table-presets/" + b_project, {{"config", config}}, b.cookie());
  ASSERT_EQ(updated.status, 200) << updated.text;
  // The view was saved with a "sorting" entry. Equality with the new configuration shows that it
  // was replaced whole, not merged.
  EXPECT_EQ(updated.body["data"]["config"], config);
  EXPECT_EQ(updated.body["data"]["name"], "Renamed");
  // A renamed this view in the loop, which must not make A its creator.
  EXPECT_EQ(updated.body["data"]["createdBy"], b.user.id);

  // The project administrator deletes B's view; B then finds it gone.
  EXPECT_EQ(api.call("DELETE", "/api/data-table-presets/" + b_project, nullptr, a.cookie()).status,
            200);
  // B owned the view, so the 404 can only mean that it no longer exists.
  EXPECT_EQ(api.call("DELETE", "/api/data-table-presets/" + b_project, nullptr, b.cookie()).status,
            404);
  EXPECT_EQ(api.call("DELETE", "/api/data-table-presets/" + a_user, nullptr, a.cookie()).status,
            200);
  // "Renamed" here is A's organisation view; B's own project view, which had the same name, is
  // gone.
  EXPECT_EQ(listed(b, "tableKey=contracts-register&organisationId=" + o.id + "&projectId=" + p1.id),
            (std::vector<std::string>{"Renamed", "a-project"}));
}

}  // namespace
}  // namespace ostrel::service::testing
