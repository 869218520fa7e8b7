/*
 * Fills a fresh service with accounts, a project, settings and two contracts, then gives tests
 * short ways to act on them and check the outcome. SetUp writes memberships first, then settings,
 * then the contracts that refer to those settings. Tests change a contract over HTTP through act
 * and read the result straight from the stores through row and events. The helpers report problems
 * with EXPECT, which marks the test as failed but lets it run on.
 */
#pragma once

// The world the contract settings and attachment tests share. Alice runs organisation A and its
// project P. Carol runs organisation B and is on P for B (a partner); Dave is a member of B.
// Frank is on P for A as an administrator. Erin runs organisation E and is on nothing of A's.
// Contract C (SC-001) is with B; contract D (SC-002) exists beside it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/random_ids.hpp"
#include "storage/contract_store.hpp"
#include "storage/settings_store.hpp"
#include "storage/workflow_store.hpp"
#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {

// GoogleTest builds a new fixture object for each test, so tests share neither the directory nor
// the service.
class ContractSettingsWorld : public ::testing::Test {
 protected:
  // Members are built from top to bottom and destroyed in reverse, so this order matters: the
  // accounts need a running server, and the server stops before its directory is removed.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  TestAccount dave = make_account(server.storage(), server.sessions(), "dave@example.com");
  TestAccount frank = make_account(server.storage(), server.sessions(), "frank@example.com");
  TestAccount erin = make_account(server.storage(), server.sessions(), "erin@example.com");
  Project p = make_project(server.storage(), alice.organisation, "Harbour Tower");
  std::string contract_type;
  std::string other_type;
  std::string contract_status;
  std::string compliance_type;
  std::string c;
  std::string d;

  const std::string& a() const { return alice.organisation.id; }
  const std::string& b() const { return carol.organisation.id; }

  void SetUp() override {
    Storage& storage = server.storage();
    add_to_project(storage, p, alice.user);
    add_to_project(storage, p, frank.user);
    ASSERT_TRUE(storage.put_organisation_member_as(a(), frank.user.id, TemplateKind::member));
    ASSERT_TRUE(storage.put_organisation_member_as(b(), dave.user.id, TemplateKind::member));
    add_to_project(storage, p, carol.user);
    // Turns Carol's place on the project into one held for her own organisation. This has to
    // follow add_to_project, since an UPDATE that matches no row succeeds without changing
    // anything. The WHERE names only the user, which is enough while P is the one project she has
    // been added to here.
    run_sql(server.database_path(), "UPDATE project_members SET organisation_id = '" + b() +
                                        "' WHERE user_id = '" + carol.user.id + "'");
    // Settings come before contracts because contract() reads contract_type and contract_status
    // from the fixture; created earlier, a contract would carry empty ids.
    contract_type = setting(SettingKind::contract_type, "Subcontract");
    other_type = setting(SettingKind::contract_type, "Supply");
    contract_status = setting(SettingKind::contract_status, "Active");
    compliance_type = setting(SettingKind::compliance_type, "Insurance certificate");
    c = contract("SC", "Formwork");
    d = contract("SC", "Scaffold");
  }

  std::string setting(SettingKind kind, const std::string& name) {
    SettingEntry entry;
    // The id is chosen here and not by the store, so it is returned even when the write fails; the
    // EXPECT below is what reports that.
    entry.id = random_id();
    entry.kind = kind;
    entry.organisation_id = a();
    entry.project_id = p.id;
    entry.name = name;
    // Each contract type gets the prefix "SC", "Supply" as much as "Subcontract"; statuses and
    // compliance types get none.
    entry.prefix = kind == SettingKind::contract_type ? "SC" : "";
    auto created = SettingsStore(server.storage()).create_entry(entry);
    EXPECT_TRUE(created && *created == EntryWrite::done);
    return entry.id;
  }

  // Creates a contract made by Alice for A on P with B as the contracted organisation, along with
  // the event that records its creation. The number prefix is handed over on its own and is not
  // looked up from the contract type, so a caller can pass one that differs from it.
  std::string contract(const std::string& prefix, const std::string& title) {
    NewContract made;
    made.row.organisation_id = a();
    made.row.project_id = p.id;
    made.row.title = title;
    made.row.contract_type_id = contract_type;
    made.row.contract_status_id = contract_status;
    made.row.contracted_organisation_id = b();
    made.row.created_by = alice.user.id;
    made.number_prefix = prefix;
    made.event.organisation_id = a();
    made.event.project_id = p.id;
    made.event.event_type = "contract.details.updated";
    made.event.payload = {{"action", "created"}};
    made.event.user_id = alice.user.id;
    made.event.user_name = "Alice";
    auto created = ContractStore(server.storage()).create(made);
    // error() is read only when there is an error to read, hence the choice inside the message.
    EXPECT_TRUE(created) << (created ? "" : created.error().message);
    return created ? created->id : std::string();
  }

  std::string settings_path(const std::string& contract_id) const {
    return "/api/contracts/" + a() + "/" + p.id + "/" + contract_id + "/settings";
  }

  ApiReply act(const TestAccount& who, const nlohmann::json& body,
               const std::string& contract_id = {}) {
    // An empty contract_id stands for contract c, so most tests can leave it out.
    return api.post(settings_path(contract_id.empty() ? c : contract_id), body, who.cookie());
  }

  ContractRow row(const std::string& contract_id) {
    auto found = ContractStore(server.storage()).find(p.id, contract_id);
    // Two things can go wrong, a failed lookup and a contract that P does not have; both fail the
    // test and yield an empty row.
    EXPECT_TRUE(found && *found);
    return found && *found ? **found : ContractRow{};
  }

  // Reduces the timeline to its event types, in the order the store returns them and with repeats
  // kept, so a test can compare the whole list at once.
  std::vector<std::string> events(const std::string& contract_id) {
    auto timeline = ContractStore(server.storage()).timeline(contract_id);
    EXPECT_TRUE(timeline);
    std::vector<std::string> types;
    for (const ContractTimelineEntry& entry : *timeline) {
      types.push_back(entry.event_type);
    }
    return types;
  }

  std::string organisation_user_id(const std::string& organisation_id, const User& user) {
    auto users = server.storage().list_organisation_users(organisation_id);
    EXPECT_TRUE(users);
    for (const OrganisationUser& member : *users) {
      // Matches on the user's id but returns the id of the membership, which is a different value.
      if (member.user.id == user.id) {
        return member.id;
      }
    }
    ADD_FAILURE() << "no membership of " << user.email;
    return {};
  }

  // Stores a template with a single step that holds all the reviewers, so there is no order among
  // them. The name comes from the type: "variation" gives "variation approval". The pointers must
  // not be null; only the user ids are copied from them, and an empty list makes a step without
  // reviewers.
  std::string workflow_template(const std::string& type,
                                const std::vector<const User*>& reviewers) {
    WorkflowTemplate made;
    made.id = random_id();
    made.organisation_id = a();
    made.project_id = p.id;
    made.name = type + " approval";
    made.template_type = type;
    WorkflowTemplateStep step;
    step.id = random_id();
    step.order = 1;
    step.name = "Sign-off";
    for (const User* who : reviewers) {
      step.reviewers.push_back({random_id(), who->id, {}});
    }
    made.steps.push_back(step);
    auto written = WorkflowStore(server.storage()).create_template(made);
    EXPECT_TRUE(written && *written == WorkflowWrite::done);
    return made.id;
  }
};

}  // namespace ostrel::service::testing
