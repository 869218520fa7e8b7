#pragma once

// Helpers shared by the storage implementation files (not part of the storage interface).

#include <optional>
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
    "id, email, first_name, last_name, job_title, phone, verified, organisation_id, created_at";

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
  return user;
}

inline Result<User> insert_user(sqlite::Connection& connection, const NewUser& user,
                                const std::string& id, const std::string& created_at,
                                const std::string& email) {
  auto done = execute(connection,
                      "INSERT INTO users (id, email, password_hash, first_name, last_name, "
                      "job_title, phone, verified, organisation_id, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      id, email, user.password_hash, user.first_name, user.last_name,
                      user.job_title, user.phone, user.verified, user.organisation_id, created_at);
  if (!done) {
    return done.error();
  }
  return User{id,         email,         user.first_name,      user.last_name, user.job_title,
              user.phone, user.verified, user.organisation_id, created_at};
}

std::string account_type_text(AccountType type);

Result<Organisation> insert_organisation(sqlite::Connection& connection, const std::string& name,
                                         AccountType type, const nlohmann::json& settings);
Result<Project> insert_project(sqlite::Connection& connection, const std::string& organisation_id,
                               const std::string& name, const nlohmann::json& fields);
Result<Record> insert_record(sqlite::Connection& connection, const NewRecord& record);

}  // namespace ostrel::service::storage_detail
