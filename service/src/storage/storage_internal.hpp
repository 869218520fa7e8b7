#pragma once

// Helpers shared by the storage implementation files (not part of the storage interface).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/rows.hpp"
#include "storage/sqlite.hpp"

namespace ostrel::service::storage_detail {

template <class... Args>
Result<void> execute(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
  auto statement = connection.prepare(sql);
  if (!statement) {
    return statement.error();
  }
  statement->bind_all(args...);
  return statement->run();
}

template <class T, class Reader, class... Args>
Result<std::optional<T>> query_one(sqlite::Connection& connection, std::string_view sql,
                                   Reader read, const Args&... args) {
  auto statement = connection.prepare(sql);
  if (!statement) {
    return statement.error();
  }
  statement->bind_all(args...);
  auto row = statement->step();
  if (!row) {
    return row.error();
  }
  if (!*row) {
    return std::optional<T>();
  }
  return std::optional<T>(read(*statement));
}

template <class T, class Reader, class... Args>
Result<std::vector<T>> query_all(sqlite::Connection& connection, std::string_view sql, Reader read,
                                 const Args&... args) {
  auto statement = connection.prepare(sql);
  if (!statement) {
    return statement.error();
  }
  statement->bind_all(args...);
  std::vector<T> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) {
      return row.error();
    }
    if (!*row) {
      return rows;
    }
    rows.push_back(read(*statement));
  }
}

// JSON columns hold text that the CHECK constraints keep valid; a value that still fails to
// parse reads as an empty object rather than taking a request down.
inline nlohmann::json parse_json_column(const std::string& text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json::object() : parsed;
}

inline constexpr std::string_view kUserColumns =
    "id, email, first_name, last_name, job_title, phone, verified, organisation_id, created_at, "
    "date_of_birth, avatar_key IS NOT NULL, onboarding_completed, timezone";

// kUserColumns for a table named `alias`.
inline std::string user_columns(std::string_view alias) {
  const std::string a = std::string(alias) + ".";
  return a + "id, " + a + "email, " + a + "first_name, " + a + "last_name, " + a + "job_title, " +
         a + "phone, " + a + "verified, " + a + "organisation_id, " + a + "created_at, " + a +
         "date_of_birth, " + a + "avatar_key IS NOT NULL, " + a + "onboarding_completed, " + a +
         "timezone";
}

inline User read_user(const sqlite::Statement& row, int first = 0) {
  User user;
  user.id = row.column_text(first);
  user.email = row.column_text(first + 1);
  user.first_name = row.column_text(first + 2);
  user.last_name = row.column_text(first + 3);
  user.job_title = row.column_text(first + 4);
  user.phone = row.column_text(first + 5);
  user.verified = row.column_int(first + 6) != 0;
  user.organisation_id = row.column_optional_text(first + 7);
  user.created_at = row.column_text(first + 8);
  user.date_of_birth = row.column_optional_text(first + 9);
  user.has_avatar = row.column_int(first + 10) != 0;
  user.onboarding_completed = row.column_int(first + 11) != 0;
  user.timezone = row.column_optional_text(first + 12);
  return user;
}

inline Result<User> insert_user(sqlite::Connection& connection, const NewUser& user,
                                const std::string& id, const std::string& created_at,
                                const std::string& email) {
  auto done = execute(connection,
                      "INSERT INTO users (id, email, password_hash, first_name, last_name, "
                      "job_title, phone, verified, organisation_id, created_at, "
                      "onboarding_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      id, email, user.password_hash, user.first_name, user.last_name,
                      user.job_title, user.phone, user.verified, user.organisation_id, created_at,
                      user.onboarding_completed);
  if (!done) {
    return done.error();
  }
  User created;
  created.id = id;
  created.email = email;
  created.first_name = user.first_name;
  created.last_name = user.last_name;
  created.job_title = user.job_title;
  created.phone = user.phone;
  created.verified = user.verified;
  created.organisation_id = user.organisation_id;
  created.created_at = created_at;
  created.onboarding_completed = user.onboarding_completed;
  return created;
}

std::string account_type_text(AccountType type);

Result<Organisation> insert_organisation(sqlite::Connection& connection,
                                         const NewOrganisation& organisation);
Organisation read_organisation(const sqlite::Statement& row, int first = 0);
// The columns read_organisation reads, for a table named `alias`.
std::string organisation_columns(std::string_view alias);
Project read_project(const sqlite::Statement& row, int first = 0);
std::string project_columns(std::string_view alias);
Result<Project> insert_project(sqlite::Connection& connection, const std::string& organisation_id,
                               const std::string& name, const nlohmann::json& fields);
Result<Record> insert_record(sqlite::Connection& connection, const NewRecord& record);
// Writes the entry to its record's log (see Storage::add_activity).
Result<ActivityEntry> insert_activity(sqlite::Connection& connection, const ActivityEntry& entry);
// The record and the first entry of its log.
Result<Record> insert_logged_record(sqlite::Connection& connection, const NewLoggedRecord& record);
enum class MembershipScope { organisation, project };
// Adds the member, or replaces the permission set of one already there.
Result<void> insert_membership(sqlite::Connection& connection, MembershipScope scope,
                               const std::string& scope_id, const std::string& user_id,
                               const nlohmann::json& permissions);
// Adds the member naming the built-in template of that kind (of the project's organisation for a
// project), or moves a member already there to it.
Result<void> assign_builtin_template(sqlite::Connection& connection, MembershipScope scope,
                                     const std::string& scope_id, const std::string& user_id,
                                     TemplateKind kind);
// The "Administrator" and "Member" templates of both scopes, unless the organisation has them.
Result<void> insert_builtin_templates(sqlite::Connection& connection,
                                      const std::string& organisation_id);
// The membership columns after the scope and user ids, for members `m` and templates `t`
// joined as LEFT JOIN permission_templates t ON t.id = m.template_id.
inline constexpr std::string_view kMembershipColumns =
    "m.permissions, t.id, t.name, t.kind, t.permissions";
// Reads kMembershipColumns from `first` on: the member's set and the template it names.
std::pair<nlohmann::json, std::optional<MemberTemplate>> read_member_permissions(
    const sqlite::Statement& row, int first, TemplateScope scope);
// SQL for the column's business number without spaces, dashes and dots.
std::string cleaned_business_number_sql(std::string_view column);
Result<std::string> take_next_number(sqlite::Connection& connection, const std::string& project_id,
                                     const std::string& prefix, int width);

// Runs `body` inside one write transaction on `connection`, committing only when it succeeds.
template <class T, class Body>
Result<T> in_write_transaction(sqlite::Connection& connection, Body body) {
  auto transaction = sqlite::Transaction::begin(connection, sqlite::Transaction::Mode::write);
  if (!transaction) {
    return transaction.error();
  }
  Result<T> result = body();
  if (!result) {
    return result;
  }
  if (auto committed = transaction->commit(); !committed) {
    return committed.error();
  }
  return result;
}

}  // namespace ostrel::service::storage_detail
