// The workflow engine's decisions: who may act on which step, advancing, steps that need every
// reviewer, rejections that send the workflow back or cancel it, refusals that change nothing;
// instances that keep their steps when the template changes; and what the approvals page and
// the badge count show each person. Decisions run in-process on the service's own storage; the
// routes over HTTPS.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "storage/workflow_store.hpp"
#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"
#include "workflows/workflow_engine.hpp"

namespace ostrel::service::testing {
namespace {

// Alice runs organisation H and project P; Bob and Dave are plain members of P (no approval
// codes). The claim template has three steps: "Review" (Bob), "Check" (Bob and Dave) and
// "Sign-off" (Alice).
class WorkflowDecisions : public ::testing::Test {
 protected:
  // Declaration order is construction order: the directory, the service that keeps its data there,
  // then the client, accounts, project and engine that need the service. Destruction runs the
  // other way, so the service stops before its directory is released.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount dave = make_account(server.storage(), server.sessions(), "dave@example.com");
  Project p = make_project(server.storage(), alice.organisation, "Harbour Tower");
  // Works on the running service's own storage, so a decision made here is what the HTTPS requests
  // see next.
  WorkflowEngine engine{server.storage()};
  std::string claim_template;
  std::string open_template;  // the organisation's, without reviewers
  std::string instance;       // claim-1 on the claim template

  // Accounts and memberships must be in place first, since the templates name users and
  // permissions are read from the membership. Each test therefore starts with claim-1 running and
  // waiting at step 1.
  void SetUp() override {
    add_to_project(server.storage(), p, alice.user);
    add_to_project(server.storage(), p, bob.user, TemplateKind::member);
    add_to_project(server.storage(), p, dave.user, TemplateKind::member);
    // Gives Bob the name that the participant lists are later expected to show, "Bob Reid". The
    // update finds his row by email, so his account must already exist.
    run_sql(server.database_path(),
            "UPDATE users SET first_name = 'Bob', last_name = 'Reid' "
            "WHERE email = 'bob@example.com'");
    claim_template =
        make_template("Claim approval", p.id,
                      {{"Review", {&bob}}, {"Check", {&bob, &dave}}, {"Sign-off", {&alice}}});
    // Without a project id the template belongs to the organisation, and the empty lists name no
    // reviewer for either step.
    open_template = make_template("Standard claims", std::nullopt,
                                  {{"Administrator review", {}}, {"Manager approval", {}}});
    instance = start("claim-1", claim_template);
  }

  // Points at the fixture's accounts, which outlive the plans.
  struct StepPlan {
    std::string name;
    std::vector<const TestAccount*> reviewers;
  };

  // Writes the template straight to the store, always in Alice's organisation and for progress
  // claims, and returns its id.
  std::string make_template(const std::string& name, const std::optional<std::string>& project_id,
                            const std::vector<StepPlan>& steps) {
    WorkflowTemplate made;
    made.id = random_name();
    made.organisation_id = alice.organisation.id;
    made.project_id = project_id;
    made.name = name;
    made.template_type = "progress_claim";
    for (const StepPlan& plan : steps) {
      WorkflowTemplateStep step;
      // Counted from the steps already added: the first plan sees a size of 0 and becomes "s1"
      // with order 1.
      step.id = "s" + std::to_string(made.steps.size() + 1);
      step.order = static_cast<int>(made.steps.size()) + 1;
      step.name = plan.name;
      for (const TestAccount* who : plan.reviewers) {
        step.reviewers.push_back({"r" + who->user.id.substr(0, 4), who->user.id, {}});
      }
      made.steps.push_back(step);
    }
    auto written = WorkflowStore(server.storage()).create_template(made);
    // Two things can go wrong: the call itself can fail, or it can succeed and report something
    // other than done.
    EXPECT_TRUE(written && *written == WorkflowWrite::done);
    return made.id;
  }
  // Not random but counted: the claim template gets "tpl-1" and the open one "tpl-2". The ids need
  // to be unique only within one test, as each has its own database.
  std::string random_name() { return "tpl-" + std::to_string(++templates_made_); }

  // Starts the workflow as Alice. The engine's answer has two layers, a failure or a result, and
  // the result is either the new instance or a refusal. Anything but an instance fails the test
  // and returns an empty id.
  std::string start(const std::string& record_id, const std::string& template_id) {
    auto started = engine.start(p, "progress_claim", record_id, template_id, alice.user);
    EXPECT_TRUE(started);
    if (!started || !std::holds_alternative<WorkflowInstance>(*started)) {
      ADD_FAILURE() << "not started";
      return {};
    }
    return std::get<WorkflowInstance>(*started).id;
  }

  // Read from storage on each call, so the engine judges people by the permissions their
  // membership really holds. Without a membership the test fails and an empty set is used.
  nlohmann::json permissions_of(const TestAccount& who) {
    auto membership = server.storage().find_project_member(p.id, who.user.id);
    EXPECT_TRUE(membership && *membership);
    return membership && *membership ? (*membership)->permissions : nlohmann::json::object();
  }

  // The result depends on who looks: userCanAct and userActiveStepId are worked out for this
  // person. The outer check is for a failed call, the inner one for an instance that was not
  // found.
  nlohmann::json view(const TestAccount& who, const std::string& id) {
    const nlohmann::json permissions = permissions_of(who);
    auto seen = engine.view(p, id, {who.user, permissions});
    EXPECT_TRUE(seen && *seen);
    return seen && *seen ? **seen : nlohmann::json();
  }
  nlohmann::json view(const TestAccount& who) { return view(who, instance); }

  // Orders count from 1 and the list from 0. The id is read from the instance itself, through
  // Alice's view, which works for steps in any state and for finished workflows too.
  std::string step_id(int order, const std::string& id) {
    return view(alice, id)["steps"][order - 1]["id"].get<std::string>();
  }

  // The decision's outcome: 200 with the workflow, or the refusal's status.
  struct Outcome {
    // Stays 0 only when the engine call itself failed, a value no test expects.
    int status = 0;
    std::string message;
    nlohmann::json workflow;
  };
  // An empty id means the fixture's claim-1 instance. A refusal is an ordinary result here and not
  // a test failure, so tests can check its status and message.
  Outcome decide(const TestAccount& who, const std::string& step, bool approve,
                 std::optional<int> revert = std::nullopt, const std::string& id = {}) {
    const nlohmann::json permissions = permissions_of(who);
    auto decided = engine.decide(p, id.empty() ? instance : id, {who.user, permissions},
                                 {approve, step, std::nullopt, revert});
    EXPECT_TRUE(decided);
    if (!decided) {
      return {};
    }
    if (auto* refusal = std::get_if<WorkflowRefusal>(&*decided)) {
      return {refusal->status, refusal->message, {}};
    }
    return {200, {}, std::get<nlohmann::json>(*decided)};
  }
  // For the fixture's instance only; decisions on another one must go through decide() with its
  // id.
  Outcome approve(const TestAccount& who, int order) {
    return decide(who, step_id(order, instance), true);
  }

  static std::vector<std::string> statuses(const nlohmann::json& workflow) {
    std::vector<std::string> found;
    for (const nlohmann::json& step : workflow["steps"]) {
      found.push_back(step["status"]);
    }
    return found;
  }

 private:
  // Starts at 0 for each test, because each gets its own fixture.
  int templates_made_ = 0;
};

using Statuses = std::vector<std::string>;

TEST_F(WorkflowDecisions, StartsAtStepOneWithItsHistory) {
  const nlohmann::json seen = view(bob);
  EXPECT_EQ(seen["status"], "active");
  EXPECT_EQ(seen["templateName"], "Claim approval");
  EXPECT_EQ(statuses(seen), (Statuses{"in_progress", "pending", "pending"}));
  EXPECT_EQ(seen["totalSteps"], 3);
  EXPECT_EQ(seen["currentStep"], 1);
  EXPECT_EQ(seen["userCanAct"], true);
  EXPECT_EQ(seen["userActiveStepId"], seen["steps"][0]["id"]);
  // Dave reviews only step 2, which has not been reached.
  EXPECT_EQ(view(dave)["userCanAct"], false);
  // The history runs oldest first, which is why later tests find the latest entry with back().
  ASSERT_EQ(seen["activities"].size(), 2u);
  EXPECT_EQ(seen["activities"][0]["action"], "created");
  EXPECT_EQ(seen["activities"][1]["description"], "Workflow started");
  EXPECT_EQ(seen["activities"][1]["user"]["email"], "alice@example.com");

  // One running workflow per record.
  auto again = engine.start(p, "progress_claim", "claim-1", claim_template, alice.user);
  ASSERT_TRUE(again);
  // The call itself succeeds; the refusal is its result, so the variant has to be checked before
  // it is read.
  ASSERT_TRUE(std::holds_alternative<WorkflowRefusal>(*again));
  EXPECT_EQ(std::get<WorkflowRefusal>(*again).status, 409);
}

TEST_F(WorkflowDecisions, RefusalsChangeNothing) {
  // With step 1 approved the workflow has a completed, an active and a pending step, so the table
  // can aim at each kind.
  ASSERT_EQ(approve(bob, 1).status, 200);
  const std::string old_step = step_id(1, instance);
  const std::string later_step = step_id(3, instance);
  // The whole view, history included, is kept for comparison at the end, so even a stray history
  // entry would show.
  const nlohmann::json before = view(alice);
  struct Case {
    const char* what;
    const TestAccount* who;
    std::string step;
    bool approve;
    std::optional<int> revert;
    int status;
    const char* message;
  };
  // Step 2 is the current one. A revert must name a lower number, so both 2 and 3 are refused and
  // only 1 would do. Alice's rejection names that valid target and is still refused, because she
  // does not review the step. An unknown step is answered like one that is not active.
  const std::vector<Case> cases = {
      {"someone who is not a reviewer of the step", &alice, step_id(2, instance), true,
       std::nullopt, 403, "You are not an approver for this step"},
      {"a rejection by someone who is not a reviewer", &alice, step_id(2, instance), false, 1, 403,
       "You are not an approver for this step"},
      {"a step already completed", &bob, old_step, true, std::nullopt, 409,
       "This step is not active"},
      {"a step not reached yet", &alice, later_step, true, std::nullopt, 409,
       "This step is not active"},
      {"an unknown step", &bob, "no-such-step", true, std::nullopt, 409, "This step is not active"},
      {"a revert to the current step", &bob, step_id(2, instance), false, 2, 400,
       "You can only revert to an earlier step"},
      {"a revert to a later step", &bob, step_id(2, instance), false, 3, 400,
       "You can only revert to an earlier step"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = decide(*c.who, c.step, c.approve, c.revert);
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.message, c.message) << c.what;
  }
  EXPECT_EQ(view(alice), before);
}

TEST_F(WorkflowDecisions, EveryReviewerOfAStepApprovesItOnce) {
  // Bob is the only reviewer of step 1, so his approval alone completes it and opens step 2.
  const Outcome first = approve(bob, 1);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(statuses(first.workflow), (Statuses{"completed", "in_progress", "pending"}));
  EXPECT_EQ(first.workflow["currentStep"], 2);
  EXPECT_EQ(first.workflow["activities"].back()["description"], "Approved step 1: Review");

  // Step 2 also needs Dave, so it stays in progress; only Bob's own part is done, and he can no
  // longer act.
  const Outcome one_of_two = approve(bob, 2);
  ASSERT_EQ(one_of_two.status, 200);
  EXPECT_EQ(statuses(one_of_two.workflow), (Statuses{"completed", "in_progress", "pending"}));
  EXPECT_EQ(one_of_two.workflow["userCanAct"], false);
  const nlohmann::json& people = one_of_two.workflow["steps"][1]["participants"];
  // Participants follow the order of reviewers in the template, Bob and then Dave.
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(people[0]["userName"], "Bob Reid");
  EXPECT_EQ(people[0]["hasResponded"], true);
  EXPECT_EQ(people[0]["responseStatus"], "approved");
  EXPECT_EQ(people[1]["hasResponded"], false);

  // The step is still active, so the refusal has to come from Bob's earlier answer, and its
  // message says so.
  const Outcome twice = approve(bob, 2);
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.message, "You have already responded to this step");

  // Dave's answer is the last one missing, which moves the workflow on to Alice's step.
  ASSERT_EQ(approve(dave, 2).status, 200);
  const Outcome last = approve(alice, 3);
  ASSERT_EQ(last.status, 200);
  EXPECT_EQ(last.workflow["status"], "completed");
  EXPECT_EQ(statuses(last.workflow), (Statuses{"completed", "completed", "completed"}));
  EXPECT_EQ(last.workflow["activities"].back()["description"], "Workflow completed");

  // The state of the workflow is checked before that of the step, so the message speaks of the
  // workflow although step 3 is no longer active either.
  const Outcome after = approve(alice, 3);
  EXPECT_EQ(after.status, 409);
  EXPECT_EQ(after.message, "This workflow is no longer active");
}

TEST_F(WorkflowDecisions, RejectionWithARevertStartsThatStepAgain) {
  ASSERT_EQ(approve(bob, 1).status, 200);
  ASSERT_EQ(approve(bob, 2).status, 200);
  ASSERT_EQ(approve(dave, 2).status, 200);
  // Alice is the only reviewer of step 3, and 2 is an earlier step, so the revert is allowed.
  const Outcome rejected = decide(alice, step_id(3, instance), false, 2);
  ASSERT_EQ(rejected.status, 200);
  const nlohmann::json& workflow = rejected.workflow;
  EXPECT_EQ(workflow["status"], "active");
  // Step 1, before the target, keeps its approval; the target is open again and step 3 goes back
  // to waiting.
  EXPECT_EQ(statuses(workflow), (Statuses{"completed", "in_progress", "pending"}));
  EXPECT_EQ(workflow["currentStep"], 2);
  // The step's earlier answers are cleared from it but kept in the history.
  for (const nlohmann::json& person : workflow["steps"][1]["participants"]) {
    EXPECT_EQ(person["hasResponded"], false);
  }
  EXPECT_EQ(workflow["steps"][2]["participants"][0]["hasResponded"], false);
  const nlohmann::json& history = workflow["activities"];
  // Created, started, three approvals and the rejection make six, so the rejection is at index 5.
  ASSERT_EQ(history.size(), 6u);
  EXPECT_EQ(history[5]["description"], "Rejected step 3: Sign-off and reverted to step 2");
  EXPECT_EQ(history[5]["metadata"]["revertToStep"], 2);
  EXPECT_EQ(history[5]["metadata"]["decision"], "rejected");

  // Both reviewers answer again, and the workflow goes on.
  ASSERT_EQ(approve(bob, 2).status, 200);
  ASSERT_EQ(approve(dave, 2).status, 200);
  // Had the old answers stayed on the step, both approvals would have been refused as repeated
  // ones.
  EXPECT_EQ(statuses(view(alice)), (Statuses{"completed", "completed", "in_progress"}));
}

TEST_F(WorkflowDecisions, RejectionWithoutARevertCancels) {
  // The target must be lower than the current step, and no step comes before 1. The refusal leaves
  // the workflow running, so the next decision can still cancel it.
  const Outcome at_step_one = decide(bob, step_id(1, instance), false, 1);
  EXPECT_EQ(at_step_one.status, 400);  // nothing earlier to go back to

  // The same rejection without a target ends the workflow.
  const Outcome cancelled = decide(bob, step_id(1, instance), false);
  ASSERT_EQ(cancelled.status, 200);
  EXPECT_EQ(cancelled.workflow["status"], "cancelled");
  EXPECT_EQ(cancelled.workflow["userCanAct"], false);
  EXPECT_EQ(cancelled.workflow["steps"][0]["participants"][0]["responseStatus"], "rejected");
  EXPECT_EQ(cancelled.workflow["activities"].back()["action"], "cancelled");
  const Outcome after = decide(bob, step_id(1, instance), true);
  EXPECT_EQ(after.status, 409);
  EXPECT_EQ(after.message, "This workflow is no longer active");

  // A cancelled claim may be submitted again.
  EXPECT_FALSE(start("claim-1", claim_template).empty());
}

TEST_F(WorkflowDecisions, StepsWithoutReviewersAreForHoldersOfTheApprovalCode) {
  // A different record, because claim-1 already has a running workflow and could not start
  // another.
  const std::string open = start("claim-2", open_template);
  // The id has to be given twice, to look up the step and to decide; without the last argument
  // decide() would turn to claim-1.
  const Outcome not_bob = decide(bob, step_id(1, open), true, std::nullopt, open);
  EXPECT_EQ(not_bob.status, 403);  // a plain member holds no approval code
  const nlohmann::json seen = view(alice, open);
  EXPECT_EQ(seen["userCanAct"], true);
  // No reviewer is named, so the participants are the project members who hold the code. Bob and
  // Dave do not, which leaves Alice alone.
  ASSERT_EQ(seen["steps"][0]["participants"].size(), 1u);
  EXPECT_EQ(seen["steps"][0]["participants"][0]["userId"], alice.user.id);
  const Outcome approved = decide(alice, step_id(1, open), true, std::nullopt, open);
  ASSERT_EQ(approved.status, 200);
  // As the only participant, Alice completes the step with one approval.
  EXPECT_EQ(statuses(approved.workflow), (Statuses{"completed", "in_progress"}));
}

TEST_F(WorkflowDecisions, InstancesKeepTheStepsTheyStartedWith) {
  WorkflowStore store(server.storage());
  auto stored = store.find_template(claim_template);
  ASSERT_TRUE(stored && *stored);
  // Edits a copy of the stored template, so its id stays the same and the update reaches the
  // template that claim-1 was started from.
  WorkflowTemplate changed = **stored;
  changed.name = "Renamed";
  // Drops "Check" and "Sign-off", which the running instance must keep.
  changed.steps.resize(1);
  changed.steps[0].name = "Only step";
  ASSERT_TRUE(store.update_template(changed));
  EXPECT_EQ(view(bob)["templateName"], "Claim approval");
  EXPECT_EQ(view(bob)["steps"].size(), 3u);

  // Goes further than the update: with the template gone, the instance must still show its steps
  // and accept decisions.
  ASSERT_TRUE(store.delete_template(claim_template));
  EXPECT_EQ(view(bob)["steps"][0]["name"], "Review");
  EXPECT_EQ(approve(bob, 1).status, 200);
}

class WorkflowApprovals : public WorkflowDecisions {
 protected:
  // The fixture's organisation and project are part of each path, so these helpers read the same
  // workflow that the engine helpers change.
  std::string page() const {
    return "/api/project/" + alice.organisation.id + "/" + p.id + "/contracts/workflows";
  }
  nlohmann::json approvals(const TestAccount& who) {
    const ApiReply reply = api.get(page(), who.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["approvalsData"];
  }
  nlohmann::json badge(const TestAccount& who) {
    const ApiReply reply =
        api.get("/api/project/" + alice.organisation.id + "/" + p.id + "/layout", who.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body["badgeCounts"]["pendingApprovalsCount"];
  }
  // Without an argument this is the instance itself; "/decision" is added to act on it.
  std::string instance_path(const std::string& rest = {}) const {
    return "/api/project/" + alice.organisation.id + "/" + p.id + "/workflows/instances/" +
           instance + rest;
  }
};

TEST_F(WorkflowApprovals, ALaterStepsReviewerSeesTheEntryAsUpcoming) {
  const nlohmann::json for_bob = approvals(bob);
  ASSERT_EQ(for_bob["claims"].size(), 1u);
  const nlohmann::json& entry = for_bob["claims"][0];
  // The entry carries the id of the claim, and the workflow's own id separately.
  EXPECT_EQ(entry["id"], "claim-1");
  EXPECT_EQ(entry["instanceId"], instance);
  EXPECT_EQ(entry["workflowStatus"], "Step 1 of 3: Review");
  EXPECT_EQ(entry["workflowParticipants"], nlohmann::json::array({"Bob Reid"}));
  EXPECT_EQ(entry["isReadyForAction"], true);
  EXPECT_EQ(entry["isUpcoming"], false);
  EXPECT_EQ(for_bob["tabCounts"]["claims"], 1);
  EXPECT_TRUE(for_bob["contracts"].empty());

  const nlohmann::json for_dave = approvals(dave);
  // Dave is given the entry because he reviews a later step, but it is not ready for him, so the
  // tab counts 0 while the list holds 1.
  ASSERT_EQ(for_dave["claims"].size(), 1u);
  EXPECT_EQ(for_dave["claims"][0]["isReadyForAction"], false);
  EXPECT_EQ(for_dave["claims"][0]["isUpcoming"], true);
  EXPECT_EQ(for_dave["tabCounts"]["claims"], 0);

  // The badge counts what is ready, here and in the application header.
  EXPECT_EQ(badge(bob), 1);
  EXPECT_EQ(badge(dave), 0);
  EXPECT_EQ(api.get("/api/layout", bob.cookie()).body["badgeCounts"]["pendingApprovalsCount"], 1);

  // Once Bob has approved step 1, step 2 is ready for both of them.
  ASSERT_EQ(approve(bob, 1).status, 200);
  EXPECT_EQ(approvals(dave)["claims"][0]["isReadyForAction"], true);
  EXPECT_EQ(badge(dave), 1);
  // Bob reviews step 2 as well, so his count stays at 1, now for another step.
  EXPECT_EQ(badge(bob), 1);
  ASSERT_EQ(approve(bob, 2).status, 200);
  EXPECT_EQ(badge(bob), 0);  // answered, and not on a later step
  // Step 2 still waits for Dave, but nothing is left for Bob now or later, so the entry leaves his
  // list and not just the count.
  EXPECT_TRUE(approvals(bob)["claims"].empty());
}

TEST_F(WorkflowApprovals, DecisionsOverHttps) {
  const std::string step = step_id(1, instance);
  // Dave is a member of the project, so the request gets as far as the engine, whose message comes
  // back in the reply.
  const ApiReply as_dave = api.post(instance_path("/decision"),
                                    {{"action", "approved"}, {"stepId", step}}, dave.cookie());
  EXPECT_EQ(as_dave.status, 403) << as_dave.text;
  EXPECT_EQ(as_dave.body["message"], "You are not an approver for this step");

  const ApiReply read = api.get(instance_path(), bob.cookie());
  ASSERT_EQ(read.status, 200) << read.text;
  EXPECT_EQ(read.body["workflow"]["userActiveStepId"], step);

  // Sends the optional fields too: the comment is stored without its outer blanks, and a null
  // revert step counts as none given.
  const ApiReply approved = api.post(instance_path("/decision"),
                                     {{"action", "approved"},
                                      {"stepId", step},
                                      {"comments", " Looks right "},
                                      {"revertToStep", nullptr}},
                                     bob.cookie());
  ASSERT_EQ(approved.status, 200) << approved.text;
  EXPECT_EQ(approved.body["workflow"]["currentStep"], 2);
  EXPECT_EQ(approved.body["workflow"]["activities"].back()["metadata"]["comments"], "Looks right");

  // Another project's path does not reach the instance.
  Project other = make_project(server.storage(), alice.organisation, "Other");
  // Alice belongs to the other project as well, so the 404 comes from the instance not being there
  // and not from a lack of access.
  add_to_project(server.storage(), other, alice.user);
  EXPECT_EQ(api.get("/api/project/" + alice.organisation.id + "/" + other.id +
                        "/workflows/instances/" + instance,
                    alice.cookie())
                .status,
            404);

  // Bob is a reviewer of the active step 2 and could otherwise approve it, so the 403 comes from
  // the project being archived.
  ASSERT_TRUE(server.storage().set_project_archived(p.id, std::string("2026-01-01T00:00:00Z")));
  const ApiReply archived =
      api.post(instance_path("/decision"),
               {{"action", "approved"}, {"stepId", step_id(2, instance)}}, bob.cookie());
  EXPECT_EQ(archived.status, 403) << archived.text;
}

}  // namespace
}  // namespace ostrel::service::testing
