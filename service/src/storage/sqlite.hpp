#pragma once

// RAII over the SQLite C API: a connection owns its handle and a cache of prepared statements;
// a Statement borrows one cached statement and resets it when it goes out of scope; a
// Transaction rolls back unless committed. Only the storage module includes this header.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ostrel/result.hpp"

namespace ostrel::service::sqlite {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

class Statement {
 public:
  Statement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds the arguments to parameters 1..N in order.
  template <class... Args>
  Statement& bind_all(const Args&... args) {
    int index = 1;
    (bind(index++, args), ...);
    return *this;
  }
  void bind(int index, std::nullptr_t);
  void bind(int index, std::int64_t value);
  void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, std::uint64_t value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  void bind(int index, std::string_view value);
  void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
  void bind(int index, const char* value) { bind(index, std::string_view(value)); }
  void bind(int index, const std::optional<std::string>& value);
  void bind(int index, const std::optional<std::int64_t>& value);

  // True while a row is available.
  Result<bool> step();
  // Steps to completion, for statements that return no rows.
  Result<void> run();

  std::int64_t column_int(int column) const;
  std::string column_text(int column) const;
  std::optional<std::string> column_optional_text(int column) const;
  bool column_is_null(int column) const;

 private:
  sqlite3_stmt* statement_;
  sqlite3* db_;
  bool bind_failed_ = false;
};

class Connection {
 public:
  static Result<std::unique_ptr<Connection>> open(const std::filesystem::path& file);

  // Prepared once per connection and kept for its lifetime.
  Result<Statement> prepare(std::string_view sql);
  // Runs each statement of a fixed script in turn (schema changes only: no outside input).
  Result<void> run_script(std::string_view sql);

  std::int64_t changes() const { return sqlite3_changes64(db_.get()); }
  std::string last_error() const { return sqlite3_errmsg(db_.get()); }
  sqlite3* raw() const { return db_.get(); }

 private:
  explicit Connection(DatabaseHandle db) : db_(std::move(db)) {}
  DatabaseHandle db_;
  std::unordered_map<std::string, StatementHandle> cache_;
};

class Transaction {
 public:
  enum class Mode { read, write };
  // Write transactions take the write lock up front (BEGIN IMMEDIATE), so two writers never
  // deadlock upgrading from a read lock.
  static Result<Transaction> begin(Connection& connection, Mode mode);
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  Result<void> commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
  bool open_ = true;
};

}  // namespace ostrel::service::sqlite
