// The demo workspace: the writer the demo set-up uses inside its one transaction, and which
// workspace belongs to which user.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/contract_store.hpp"
#include "storage/program_writes.hpp"
#include "storage/settings_seed.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"
#include "storage/workflow_store.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Carries out every write of the demo set-up on the one connection it is given, so all of them
// fall into the transaction that build_demo_workspace has open. It neither begins nor ends a
// transaction. The build step should write through this object, since calls on Storage take a
// connection from the pool and would fall outside that transaction.
class TransactionDemoWriter final : public DemoWriter {
 public:
  explicit TransactionDemoWriter(sqlite::Connection& connection) : connection_(connection) {}

  Result<Organisation> create_organisation(const NewOrganisation& organisation) override {
    return insert_organisation(connection_, organisation);
  }

  // The address is passed on in lower case as well, the form in which the directory's account_for
  // looks accounts up.
  Result<User> create_user(const NewUser& user) override {
    return insert_user(connection_, user, random_id(), now_iso(), lower_case_email(user.email));
  }

  // Takes the permissions spelled out as JSON, whereas put_organisation_member_as assigns a
  // built-in template. The choice matters later: the last-administrator check counts members by
  // their template, not by their permissions.
  Result<void> put_organisation_member(const std::string& organisation_id,
                                       const std::string& user_id,
                                       const nlohmann::json& permissions) override {
    return insert_membership(connection_, MembershipScope::organisation, organisation_id, user_id,
                             permissions);
  }

  Result<void> put_organisation_member_as(const std::string& organisation_id,
                                          const std::string& user_id, TemplateKind kind) override {
    return assign_builtin_template(connection_, MembershipScope::organisation, organisation_id,
                                   user_id, kind);
  }

  Result<void> put_project_member_as(const std::string& project_id, const std::string& user_id,
                                     TemplateKind kind) override {
    return assign_builtin_template(connection_, MembershipScope::project, project_id, user_id,
                                   kind);
  }

  Result<Project> create_project(const std::string& organisation_id, const std::string& name,
                                 const nlohmann::json& fields) override {
    return insert_project(connection_, organisation_id, name, fields);
  }

  Result<void> put_project_member(const std::string& project_id, const std::string& user_id,
                                  const nlohmann::json& permissions) override {
    return insert_membership(connection_, MembershipScope::project, project_id, user_id,
                             permissions);
  }

  // Names the organisation the member is on the project for, which the directory honours while
  // they still belong to it. It only updates, so the project membership must have been written
  // first; otherwise no row changes.
  Result<void> set_project_member_organisation(const std::string& project_id,
                                               const std::string& user_id,
                                               const std::string& organisation_id) override {
    return execute(connection_,
                   "UPDATE project_members SET organisation_id = ? WHERE project_id = ? AND "
                   "user_id = ?",
                   organisation_id, project_id, user_id);
  }

  // Bringing the same organisation twice is harmless: the second insert does nothing and the first
  // created_at stays.
  Result<void> add_project_organisation(const std::string& project_id,
                                        const std::string& organisation_id) override {
    return execute(connection_,
                   "INSERT INTO project_organisations (project_id, organisation_id, created_at) "
                   "VALUES (?, ?, ?) ON CONFLICT (project_id, organisation_id) DO NOTHING",
                   project_id, organisation_id, now_iso());
  }

  // Ignores the id and creation time in the argument and sets its own. The returned group lists
  // the members actually stored, which can be fewer than were asked for.
  Result<DistributionGroup> create_distribution_group(const DistributionGroup& group) override {
    DistributionGroup created = group;
    created.id = random_id();
    created.created_at = now_iso();
    // The copy still holds the requested ids. The list is emptied here and refilled below with
    // those that were stored.
    created.member_user_ids.clear();
    if (auto done = execute(connection_,
                            "INSERT INTO distribution_groups (id, project_id, name, description, "
                            "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                            created.id, created.project_id, created.name, created.description,
                            created.created_by, created.created_at);
        !done) {
      return done.error();
    }
    for (const std::string& user_id : group.member_user_ids) {
      // Selecting from project_members yields no row for someone who is not on the project, so
      // they are skipped without an error. With only "a" on the project, a request for a, b, a
      // stores "a" once and returns just "a".
      if (auto done = execute(connection_,
                              "INSERT INTO distribution_group_members (group_id, user_id, "
                              "created_at) SELECT ?1, m.user_id, ?3 FROM project_members m "
                              "WHERE m.project_id = ?4 AND m.user_id = ?2 "
                              "ON CONFLICT (group_id, user_id) DO NOTHING",
                              created.id, user_id, created.created_at, created.project_id);
          !done) {
        return done.error();
      }
      // Reports the rows of the insert just run: 1 if the person was stored, 0 if they are not on
      // the project or were already in the group. Read it before any other statement writes on
      // this connection.
      if (connection_.changes() > 0) {
        created.member_user_ids.push_back(user_id);
      }
    }
    return created;
  }

  Result<Record> create_record(const NewRecord& record) override {
    return insert_record(connection_, record);
  }

  Result<std::string> next_number(const std::string& project_id, const std::string& prefix,
                                  int width) override {
    return take_next_number(connection_, project_id, prefix, width);
  }

  // The NULL test keeps a user who already has an active organisation where they are, and makes a
  // repeated call harmless.
  Result<void> activate_organisation_if_none(const std::string& user_id,
                                             const std::string& organisation_id) override {
    return execute(connection_,
                   "UPDATE users SET organisation_id = ? WHERE id = ? AND organisation_id IS NULL",
                   organisation_id, user_id);
  }

  // Looks for the row build_demo_workspace writes at the end. Asking on this connection puts the
  // check in the same write transaction as the build, so two set-ups for one user cannot both find
  // nothing.
  Result<bool> has_demo_workspace(const std::string& user_id) override {
    auto found = query_one<int>(
        connection_, "SELECT 1 FROM demo_workspaces WHERE user_id = ?",
        [](const sqlite::Statement&) { return 1; }, user_id);
    if (!found) {
      return found.error();
    }
    return found->has_value();
  }

  Result<void> create_program(const ProgramModel& program) override {
    return insert_program_model(connection_, program);
  }

  Result<void> create_workflow_template(
      const WorkflowTemplate& workflow_template,
      const std::optional<std::string>& active_in_project) override {
    // The template goes in before its activation, which refers to it by id.
    if (auto made = WorkflowStore::insert_template(connection_, workflow_template); !made) {
      return made;
    }
    // With no project named, the template is stored but not activated anywhere.
    if (!active_in_project) {
      return {};
    }
    return WorkflowStore::insert_activation(connection_, workflow_template.id, *active_in_project,
                                            true);
  }

  Result<void> create_commercial_settings(const SettingsSeed& seed) override {
    return insert_settings_seed(connection_, seed);
  }

  Result<ContractRow> create_contract(const ContractSeed& seed) override {
    return ContractStore::insert_seed(connection_, seed);
  }

 private:
  // Borrowed, not owned: build_demo_workspace holds the pooled connection for as long as the
  // writer exists, so the build step must not keep the writer after it returns.
  sqlite::Connection& connection_;
};

}  // namespace

// Empty when no demo workspace is recorded for the user. The two columns are read by position, so
// their order in the SELECT must match the members of DemoWorkspace.
Result<std::optional<DemoWorkspace>> Storage::find_demo_workspace(const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<DemoWorkspace>(
      *connection, "SELECT organisation_id, project_id FROM demo_workspaces WHERE user_id = ?",
      [](const sqlite::Statement& row) {
        return DemoWorkspace{row.column_text(0), row.column_text(1)};
      },
      user_id);
}

// Runs the caller's build step and then records its result, all in one write transaction. The step
// therefore holds up other writers while it runs and should do nothing slow that is unrelated to
// the database.
Result<DemoWorkspace> Storage::build_demo_workspace(
    const std::string& user_id, const std::function<Result<DemoWorkspace>(DemoWriter&)>& build) {
  auto connection = pool_->acquire();
  return in_write_transaction<DemoWorkspace>(*connection, [&]() -> Result<DemoWorkspace> {
    TransactionDemoWriter writer(*connection);
    auto workspace = build(writer);
    // A failed build leaves before anything is recorded, so the user gets no demo_workspaces row
    // from this attempt.
    if (!workspace) {
      return workspace;
    }
    // Comes last because both ids are results of the build. Each user has one row: building again
    // points it at the new workspace, and the earlier organisation and project are not removed
    // here.
    auto remembered =
        execute(*connection,
                "INSERT INTO demo_workspaces (user_id, organisation_id, project_id, "
                "created_at) VALUES (?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
                "organisation_id = excluded.organisation_id, "
                "project_id = excluded.project_id, created_at = excluded.created_at",
                user_id, workspace->organisation_id, workspace->project_id, now_iso());
    if (!remembered) {
      return remembered.error();
    }
    return workspace;
  });
}

}  // namespace ostrel::service
