// Workflow templates over HTTPS: the form's checks in the editor's order, approvers who must be
// on the project, organisation templates without approvers, who may read and change which
// template, a project's switches for organisation templates, and archived projects.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Each test sends real requests through ApiClient to a running TestService and judges the status
// codes and JSON that come back. The fixture writes accounts, projects and memberships straight
// into storage, so the tests begin with people already in place and a cookie for each. Forms are
// built by nested helpers, steps around reviewers and a form around steps, then posted either
// directly or through a helper that expects success and returns the new id. Storage is touched
// directly only to arrange a situation; results are read back through the API. GoogleTest builds a
// fresh fixture for every test, so no template carries over from one to the next.
constexpr const char* kTemplates = "/api/workflows/templates";

// Builds a JSON array explicitly, even for one item. A bare {step(...)} passed as a json argument
// may be taken as a copy of that step instead of an array holding it, depending on the compiler,
// so single-item lists go through here or through json::array.
template <class... Items>
nlohmann::json list(Items... items) {
  return nlohmann::json::array({items...});
}

// Alice runs organisation H and its projects P and Q; Bob is a plain member of H and of P;
// Carol runs another organisation and is on neither project.
class WorkflowTemplates : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the server needs the directory's
  // path, and the client, accounts and projects need the server. Moving dir below server would
  // hand over the path of an object not yet built.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  Project p = make_project(server.storage(), alice.organisation, "Harbour Tower");
  Project q = make_project(server.storage(), alice.organisation, "Quay Street");

  void SetUp() override {
    add_to_project(server.storage(), p, alice.user);
    add_to_project(server.storage(), q, alice.user);
    // A fatal failure here keeps the test body from running, so no test goes on without Bob's
    // membership of the organisation.
    ASSERT_TRUE(server.storage().put_organisation_member_as(alice.organisation.id, bob.user.id,
                                                            TemplateKind::member));
    add_to_project(server.storage(), p, bob.user, TemplateKind::member);
  }

  // Leaving reviewers out and passing an empty array give different JSON: null drops the key,
  // while [] is sent as it is. The id takes the first character of the name, so "Review" becomes
  // "stepR001"; two steps in one form need names with different initials to get different ids.
  static nlohmann::json step(const std::string& name, nlohmann::json reviewers = nullptr) {
    nlohmann::json made = {{"id", "step" + name.substr(0, 1) + "001"}, {"name", name}};
    if (!reviewers.is_null()) {
      made["reviewers"] = std::move(reviewers);
    }
    return made;
  }
  // Both ids derive from the account alone, so calling this twice for one person gives identical
  // entries. No userName is sent, which means that a name in a reply was filled in by the service.
  static nlohmann::json reviewer(const TestAccount& who) {
    return {{"id", "rv" + who.user.id.substr(0, 6)},
            {"type", "user"},
            {"userId", who.user.id},
            {"isRequired", true}};
  }
  // The organisation is Alice's whoever sends the form, so a request with Carol's or Bob's cookie
  // still names Alice's organisation.
  nlohmann::json organisation_form(const std::string& name, nlohmann::json steps) const {
    return {{"name", name},
            {"description", "Checks before payment"},
            {"templateType", "progress_claim"},
            {"steps", std::move(steps)},
            {"organisationId", alice.organisation.id}};
  }
  // The projectId is the only difference from an organisation form, and it alone makes the service
  // treat the template as belonging to P.
  nlohmann::json project_form(const std::string& name, nlohmann::json steps) const {
    nlohmann::json form = organisation_form(name, std::move(steps));
    form["projectId"] = p.id;
    return form;
  }
  // Creates the template as Alice and returns its id. It uses EXPECT because the ASSERT macros
  // return without a value and so only compile in void functions.
  std::string made(const nlohmann::json& form) {
    const ApiReply reply = api.post(kTemplates, form, alice.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["template"]["id"].get<std::string>();
  }
  // The query is given without its leading question mark and is appended as it stands.
  nlohmann::json listed(const std::string& query, const TestAccount& who) {
    const ApiReply reply = api.get(std::string(kTemplates) + "?" + query, who.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["templates"];
  }
};

TEST_F(WorkflowTemplates, FormChecksComeInTheEditorsOrder) {
  struct Case {
    const char* what;
    nlohmann::json form;
    // Null means that only the 400 status is checked, not the wording.
    const char* message;
  };
  const nlohmann::json approver = list(reviewer(alice));
  const nlohmann::json nobody = nlohmann::json::array();
  // Some forms break two rules at once, and the message shows which check ran first. In the third
  // case step 1 lacks approvers and step 2 has a blank name, yet the answer is about the name of
  // step 2: all step names are checked before any approvers. Steps are counted from 1 in the
  // messages.
  const std::vector<Case> cases = {
      {"no name (and no steps)", project_form("  ", nobody), "Please enter a template name"},
      {"no steps", project_form("Claims", nobody), "Please add at least one step"},
      {"a step without a name before a step without approvers",
       project_form("Claims", {step("Review", nobody), step(" ", approver)}),
       "Please enter a name for step 2"},
      {"a step without approvers",
       project_form("Claims", {step("Review", approver), step("Sign-off", nobody)}),
       "Please add at least one approver for step 2"},
      {"an approver who is not on the project",
       project_form("Claims", {step("Review", approver),
                               step("Sign-off", nlohmann::json::array({reviewer(carol)}))}),
       nullptr},
  };
  for (const Case& c : cases) {
    const ApiReply reply = api.post(kTemplates, c.form, alice.cookie());
    EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.text;
    if (c.message != nullptr) {
      EXPECT_EQ(reply.body["message"], c.message) << c.what;
    }
  }
  // A refused form must leave nothing behind, neither for the organisation nor for the project.
  EXPECT_TRUE(
      listed("organisationId=" + alice.organisation.id + "&projectId=" + p.id, alice).empty());
}

TEST_F(WorkflowTemplates, OrganisationTemplatesKeepStepsWithoutApprovers) {
  // The form carries spaces around the name and Bob as a reviewer of the first step. Both are
  // accepted and then removed by the service, so the reply differs from what was sent.
  const ApiReply reply = api.post(
      kTemplates,
      organisation_form(" Claim approval ",
                        {step("Review", nlohmann::json::array({reviewer(bob)})), step("Sign-off")}),
      alice.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& stored = reply.body["template"];
  EXPECT_EQ(stored["name"], "Claim approval");
  EXPECT_TRUE(stored["projectId"].is_null());
  ASSERT_EQ(stored["steps"].size(), 2u);
  EXPECT_EQ(stored["steps"][0]["id"], "stepR001");
  // The form sends no order; the service derives it from the position, starting at 1, so the step
  // at index 1 has order 2.
  EXPECT_EQ(stored["steps"][1]["order"], 2);
  EXPECT_TRUE(stored["steps"][0]["reviewers"].empty());

  // Read back by id, and changed: steps are numbered again in the order given.
  const std::string id = stored["id"];
  const ApiReply read = api.get(std::string(kTemplates) + "?templateId=" + id, bob.cookie());
  ASSERT_EQ(read.status, 200) << read.text;
  EXPECT_EQ(read.body["template"], stored);
  // Sign-off moves from second place to first, Review is gone and Audit is new. A final count of 2
  // shows that the steps sent replace the stored ones; merging them would have left three.
  const ApiReply changed = api.call(
      "PUT", std::string(kTemplates) + "/" + id,
      organisation_form("Claim approval", list(step("Sign-off"), step("Audit"))), alice.cookie());
  ASSERT_EQ(changed.status, 200) << changed.text;
  EXPECT_EQ(changed.body["template"]["steps"][0]["name"], "Sign-off");
  EXPECT_EQ(changed.body["template"]["steps"][1]["order"], 2);
  EXPECT_EQ(changed.body["template"]["steps"].size(), 2u);
}

TEST_F(WorkflowTemplates, ProjectTemplatesNameTheirApprovers) {
  const ApiReply reply =
      api.post(kTemplates,
               project_form("Execution", {step("Review", list(reviewer(bob), reviewer(bob))),
                                          step("Sign-off", list(reviewer(alice)))}),
               alice.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& steps = reply.body["template"]["steps"];
  ASSERT_EQ(steps[0]["reviewers"].size(), 1u);  // the same person once
  EXPECT_EQ(steps[0]["reviewers"][0]["userId"], bob.user.id);
  EXPECT_EQ(steps[0]["reviewers"][0]["userName"], "Test User");
  EXPECT_EQ(reply.body["template"]["projectId"], p.id);

  // The approvers to choose from are the project's people.
  const ApiReply users = api.get("/api/projects/" + p.id + "/users", alice.cookie());
  ASSERT_EQ(users.status, 200) << users.text;
  // Alice and Bob, the two people SetUp put on P.
  ASSERT_EQ(users.body["users"].size(), 2u);
  EXPECT_EQ(api.get("/api/projects/" + p.id + "/users", carol.cookie()).status, 403);
}

// The id sent with the form becomes the template's id. Posting the same form again, by the same
// person, is a conflict and not an update; changes go through PUT.
TEST_F(WorkflowTemplates, AClientIdIsKeptButNeverTwice) {
  nlohmann::json form = organisation_form("Claims", list(step("Review")));
  form["id"] = "V1StGXR8_Z5jdHi6B-myT";
  const ApiReply first = api.post(kTemplates, form, alice.cookie());
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body["template"]["id"], "V1StGXR8_Z5jdHi6B-myT");
  EXPECT_EQ(api.post(kTemplates, form, alice.cookie()).status, 409);
}

// By id, Carol gets 404 for reading, changing and deleting alike, while listing by Alice's
// organisation id gives 403.
TEST_F(WorkflowTemplates, OtherOrganisationsTemplatesAreNotFound) {
  const std::string theirs = made(organisation_form("Claims", list(step("Review"))));
  const std::string at = std::string(kTemplates) + "/" + theirs;
  EXPECT_EQ(api.get(std::string(kTemplates) + "?templateId=" + theirs, carol.cookie()).status, 404);
  EXPECT_EQ(
      api.call("PUT", at, organisation_form("Mine", list(step("Review"))), carol.cookie()).status,
      404);
  EXPECT_EQ(api.call("DELETE", at, nullptr, carol.cookie()).status, 404);
  EXPECT_EQ(
      api.get(std::string(kTemplates) + "?organisationId=" + alice.organisation.id, carol.cookie())
          .status,
      403);
  // Carol's own project cannot switch on Alice's template either.
  Project mine = make_project(server.storage(), carol.organisation, "Elsewhere");
  // Carol is put on her own project so that the project half of the request is in order and the
  // 404 can only come from the template.
  add_to_project(server.storage(), mine, carol.user);
  EXPECT_EQ(api.post(std::string(kTemplates) + "/activate",
                     {{"workflowTemplateId", theirs}, {"projectId", mine.id}, {"isActive", true}},
                     carol.cookie())
                .status,
            404);
}

TEST_F(WorkflowTemplates, ChangesTakeTheRightToManageTools) {
  const std::string id = made(organisation_form("Claims", list(step("Review"))));
  const std::string at = std::string(kTemplates) + "/" + id;
  // A form that would pass the checks, with Alice as an approver who is on P, so Bob's refusal is
  // a 403 about rights and not a 400 about the form.
  const nlohmann::json project_template =
      project_form("Execution", list(step("Review", list(reviewer(alice)))));
  struct Case {
    const char* what;
    ApiReply reply;
  };
  // The requests are sent while this list is built, in the order written; the loop below only
  // compares the replies.
  const std::vector<Case> cases = {
      {"create an organisation template",
       api.post(kTemplates, organisation_form("Mine", list(step("Review"))), bob.cookie())},
      {"create a project template", api.post(kTemplates, project_template, bob.cookie())},
      {"change",
       api.call("PUT", at, organisation_form("Mine", list(step("Review"))), bob.cookie())},
      {"delete", api.call("DELETE", at, nullptr, bob.cookie())},
      {"switch on", api.post(std::string(kTemplates) + "/activate",
                             {{"workflowTemplateId", id}, {"projectId", p.id}, {"isActive", true}},
                             bob.cookie())},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.reply.status, 403) << c.what << ": " << c.reply.text;
  }
  // Reading is for every member.
  EXPECT_EQ(listed("organisationId=" + alice.organisation.id, bob).size(), 1u);
}

TEST_F(WorkflowTemplates, SwitchesBelongToOneProject) {
  const std::string id = made(organisation_form("Claims", list(step("Review"))));
  made(project_form("Execution", list(step("Review", list(reviewer(alice))))));
  const ApiReply on = api.post(
      std::string(kTemplates) + "/activate",
      {{"workflowTemplateId", id}, {"projectId", p.id}, {"isActive", true}}, alice.cookie());
  ASSERT_EQ(on.status, 200) << on.text;
  EXPECT_EQ(on.body["message"], "Workflow template activated for this project");

  const nlohmann::json in_p =
      listed("organisationId=" + alice.organisation.id + "&projectId=" + p.id, alice);
  ASSERT_EQ(in_p.size(), 2u);
  EXPECT_EQ(in_p[0]["name"], "Claims");  // the organisation's first, then the project's own
  EXPECT_EQ(in_p[0]["isActive"], true);
  EXPECT_EQ(in_p[1]["name"], "Execution");
  const nlohmann::json in_q =
      listed("organisationId=" + alice.organisation.id + "&projectId=" + q.id, alice);
  // The organisation's template is listed for Q as well, but as inactive: a project that has never
  // set the switch reads false, whatever P has chosen.
  ASSERT_EQ(in_q.size(), 1u);  // not P's own template
  EXPECT_EQ(in_q[0]["isActive"], false);
  // Without a projectId there is no project whose switch could be reported, so the key is absent
  // and not false.
  EXPECT_FALSE(listed("organisationId=" + alice.organisation.id, alice)[0].contains("isActive"));
  // Both templates were made with the type "progress_claim", so filtering by another type leaves
  // none.
  EXPECT_TRUE(listed("organisationId=" + alice.organisation.id + "&projectId=" + p.id +
                         "&templateType=variation",
                     alice)
                  .empty());

  const ApiReply off = api.post(
      std::string(kTemplates) + "/activate",
      {{"workflowTemplateId", id}, {"projectId", p.id}, {"isActive", false}}, alice.cookie());
  ASSERT_EQ(off.status, 200) << off.text;
  // Switching off does not remove the template from the list; it stays in first place with
  // isActive false.
  EXPECT_EQ(listed("organisationId=" + alice.organisation.id + "&projectId=" + p.id,
                   alice)[0]["isActive"],
            false);
}

TEST_F(WorkflowTemplates, ArchivedProjectsRefuseChanges) {
  // Both templates have to exist before the project is archived, since creating one in P is
  // refused afterwards.
  const std::string organisation_template = made(organisation_form("Claims", list(step("Review"))));
  const std::string project_template =
      made(project_form("Execution", list(step("Review", list(reviewer(alice))))));
  ASSERT_TRUE(server.storage().set_project_archived(p.id, std::string("2026-01-01T00:00:00Z")));
  // The same kind of form was accepted from Alice a moment ago, so archiving is the only thing
  // left to cause the 403.
  const nlohmann::json form =
      project_form("Execution", list(step("Review", list(reviewer(alice)))));
  EXPECT_EQ(api.post(kTemplates, form, alice.cookie()).status, 403);
  EXPECT_EQ(api.call("PUT", std::string(kTemplates) + "/" + project_template, form, alice.cookie())
                .status,
            403);
  EXPECT_EQ(
      api.call("DELETE", std::string(kTemplates) + "/" + project_template, nullptr, alice.cookie())
          .status,
      403);
  // The template belongs to the organisation, which is not archived, but the switch belongs to P
  // and is refused along with P's own templates.
  EXPECT_EQ(api.post(std::string(kTemplates) + "/activate",
                     {{"workflowTemplateId", organisation_template},
                      {"projectId", p.id},
                      {"isActive", true}},
                     alice.cookie())
                .status,
            403);
  // Still readable.
  EXPECT_EQ(listed("organisationId=" + alice.organisation.id + "&projectId=" + p.id, alice).size(),
            2u);
}

TEST_F(WorkflowTemplates, TheDemoWorkspaceComesWithTemplates) {
  const ApiReply seeded = api.post("/api/demo/seed", nlohmann::json::object(), carol.cookie());
  ASSERT_EQ(seeded.status, 200) << seeded.text;
  nlohmann::json done;
  std::istringstream lines(seeded.text);
  // The reply is text with JSON on the lines that start with "data: ", a prefix of six characters,
  // hence substr(6). Each such line overwrites the one before, so the last one is what gets
  // checked. Passing false makes unreadable JSON yield a discarded value instead of throwing.
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("data: ", 0) == 0) {
      done = nlohmann::json::parse(line.substr(6), nullptr, false);
    }
  }
  ASSERT_EQ(done["status"], "done") << seeded.text;
  // The ids come from the seeding reply, since the templates are in the demo workspace and not in
  // the fixture's projects.
  const nlohmann::json templates =
      listed("organisationId=" + done["organisationId"].get<std::string>() +
                 "&projectId=" + done["projectId"].get<std::string>(),
             carol);
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[0]["name"], "Standard Progress Claim Approval");
  EXPECT_EQ(templates[0]["isActive"], true);
  EXPECT_EQ(templates[0]["steps"][1]["name"], "Project Manager Approval");
  EXPECT_EQ(templates[1]["name"], "Variation Approval");
  EXPECT_EQ(templates[1]["isActive"], true);
  EXPECT_EQ(templates[2]["name"], "Contract Execution Approval");
  EXPECT_EQ(templates[2]["templateType"], "contract_execution");
  // Carol did the seeding, so she is the first approver on each step of this template.
  for (const nlohmann::json& step : templates[2]["steps"]) {
    EXPECT_EQ(step["reviewers"][0]["userId"], carol.user.id);
  }
}

}  // namespace
}  // namespace ostrel::service::testing
