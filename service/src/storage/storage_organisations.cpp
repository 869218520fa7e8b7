// Organisations, projects and their members.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

Organisation read_organisation(const sqlite::Statement& row) {
  Organisation organisation;
  organisation.id = row.column_text(0);
  organisation.name = row.column_text(1);
  organisation.account_type =
      row.column_text(2) == "guest" ? AccountType::guest : AccountType::host;
  organisation.settings = parse_json_column(row.column_text(3));
  organisation.created_at = row.column_text(4);
  return organisation;
}

Project read_project(const sqlite::Statement& row) {
  Project project;
  project.id = row.column_text(0);
  project.organisation_id = row.column_text(1);
  project.name = row.column_text(2);
  project.archived_at = row.column_optional_text(3);
  project.fields = parse_json_column(row.column_text(4));
  project.created_at = row.column_text(5);
  return project;
}

Membership read_membership(const sqlite::Statement& row) {
  return Membership{row.column_text(0), row.column_text(1), parse_json_column(row.column_text(2))};
}

}  // namespace

namespace storage_detail {

std::string account_type_text(AccountType type) {
  return type == AccountType::guest ? "guest" : "host";
}

Result<Organisation> insert_organisation(sqlite::Connection& connection, const std::string& name,
                                         AccountType type, const nlohmann::json& settings) {
  Organisation organisation{random_id(), name, type,
                            settings.is_object() ? settings : nlohmann::json::object(), now_iso()};
  auto done = execute(connection,
                      "INSERT INTO organisations (id, name, account_type, settings, created_at) "
                      "VALUES (?, ?, ?, ?, ?)",
                      organisation.id, organisation.name, account_type_text(type),
                      organisation.settings.dump(), organisation.created_at);
  if (!done) {
    return done.error();
  }
  return organisation;
}

Result<Project> insert_project(sqlite::Connection& connection, const std::string& organisation_id,
                               const std::string& name, const nlohmann::json& fields) {
  Project project{random_id(),
                  organisation_id,
                  name,
                  std::nullopt,
                  fields.is_object() ? fields : nlohmann::json::object(),
                  now_iso()};
  auto done = execute(connection,
                      "INSERT INTO projects (id, organisation_id, name, archived_at, fields, "
                      "created_at) VALUES (?, ?, ?, NULL, ?, ?)",
                      project.id, organisation_id, name, project.fields.dump(), project.created_at);
  if (!done) {
    return done.error();
  }
  return project;
}

}  // namespace storage_detail

Result<Organisation> Storage::create_organisation(const std::string& name, AccountType type,
                                                  const nlohmann::json& settings) {
  auto connection = pool_->acquire();
  return insert_organisation(*connection, name, type, settings);
}

Result<std::optional<Organisation>> Storage::find_organisation(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<Organisation>(
      *connection,
      "SELECT id, name, account_type, settings, created_at FROM organisations WHERE id = ?",
      read_organisation, id);
}

Result<void> Storage::update_organisation_settings(const std::string& id,
                                                   const nlohmann::json& settings) {
  auto connection = pool_->acquire();
  return execute(*connection, "UPDATE organisations SET settings = ? WHERE id = ?", settings.dump(),
                 id);
}

Result<void> Storage::put_organisation_member(const std::string& organisation_id,
                                              const std::string& user_id,
                                              const nlohmann::json& permissions) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "INSERT INTO organisation_members (organisation_id, user_id, permissions, "
                 "created_at) VALUES (?, ?, ?, ?) ON CONFLICT (organisation_id, user_id) "
                 "DO UPDATE SET permissions = excluded.permissions",
                 organisation_id, user_id, permissions.dump(), now_iso());
}

Result<std::optional<Membership>> Storage::find_organisation_member(
    const std::string& organisation_id, const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<Membership>(*connection,
                               "SELECT organisation_id, user_id, permissions FROM "
                               "organisation_members WHERE organisation_id = ? AND user_id = ?",
                               read_membership, organisation_id, user_id);
}

Result<Project> Storage::create_project(const std::string& organisation_id, const std::string& name,
                                        const nlohmann::json& fields) {
  auto connection = pool_->acquire();
  return insert_project(*connection, organisation_id, name, fields);
}

Result<std::optional<Project>> Storage::find_project(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<Project>(*connection,
                            "SELECT id, organisation_id, name, archived_at, fields, created_at "
                            "FROM projects WHERE id = ?",
                            read_project, id);
}

Result<void> Storage::set_project_archived(const std::string& id,
                                           const std::optional<std::string>& archived_at) {
  auto connection = pool_->acquire();
  return execute(*connection, "UPDATE projects SET archived_at = ? WHERE id = ?", archived_at, id);
}

Result<void> Storage::put_project_member(const std::string& project_id, const std::string& user_id,
                                         const nlohmann::json& permissions) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "INSERT INTO project_members (project_id, user_id, permissions, created_at) "
                 "VALUES (?, ?, ?, ?) ON CONFLICT (project_id, user_id) "
                 "DO UPDATE SET permissions = excluded.permissions",
                 project_id, user_id, permissions.dump(), now_iso());
}

Result<std::optional<Membership>> Storage::find_project_member(const std::string& project_id,
                                                               const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<Membership>(*connection,
                               "SELECT project_id, user_id, permissions FROM project_members "
                               "WHERE project_id = ? AND user_id = ?",
                               read_membership, project_id, user_id);
}

}  // namespace ostrel::service
