/*
 * Wraps SQLite behind result-returning calls. A connection compiles each SQL text once and keeps
 * it in a cache; a statement borrows the compiled form, takes its bindings, is stepped row by row,
 * and is reset when it goes out of scope. Transactions send their BEGIN, COMMIT and ROLLBACK
 * through the same cache. A statement must not outlive its connection, and two live statements
 * with the same SQL would share one cursor and one set of bindings.
 */
#include "storage/sqlite.hpp"

namespace ostrel::service::sqlite {

namespace {

// The message is the connection's most recent one, so this must run before another SQLite call on
// the same handle replaces it.
Error sqlite_error(sqlite3* db, std::string_view what) {
  return make_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

Result<void> exec_plain(Connection& connection, const char* sql) {
  auto statement = connection.prepare(sql);
  if (!statement) {
    return statement.error();
  }
  return statement->run();
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : statement_(other.statement_), db_(other.db_), bind_failed_(other.bind_failed_) {
  // Without this the moved-from object's destructor would reset the statement and wipe the
  // bindings its new owner relies on.
  other.statement_ = nullptr;
}

// Ends any unfinished read and leaves the cached statement with NULL parameters, so the next user
// of the same SQL inherits neither rows nor values.
Statement::~Statement() {
  if (statement_ != nullptr) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
}

// Bind failures are only remembered here; step() reports them, so callers can bind several values
// without checking each.
void Statement::bind(int index, std::nullptr_t) {
  bind_failed_ |= sqlite3_bind_null(statement_, index) != SQLITE_OK;
}

void Statement::bind(int index, std::int64_t value) {
  bind_failed_ |= sqlite3_bind_int64(statement_, index, value) != SQLITE_OK;
}

void Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
  // statement is stepped.
  bind_failed_ |= sqlite3_bind_text64(statement_, index, value.data(), value.size(),
                                      SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK;
}

void Statement::bind(int index, const std::optional<std::string>& value) {
  if (value) {
    bind(index, std::string_view(*value));
  } else {
    bind(index, nullptr);
  }
}

void Statement::bind(int index, const std::optional<std::int64_t>& value) {
  if (value) {
    bind(index, *value);
  } else {
    bind(index, nullptr);
  }
}

// True means a row is ready to read, false that the statement has finished.
Result<bool> Statement::step() {
  if (bind_failed_) {
    return make_error("binding a statement parameter failed");
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    return false;
  }
  return sqlite_error(db_, "statement failed");
}

Result<void> Statement::run() {
  for (;;) {
    auto more = step();
    if (!more) {
      return more.error();
    }
    if (!*more) {
      return {};
    }
  }
}

std::int64_t Statement::column_int(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string Statement::column_text(int column) const {
  // The text is fetched before its length, since the fetch may convert the value and change its
  // byte count. Using that length keeps embedded zero bytes.
  const auto* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

// Keeps NULL apart from an empty string, which column_text() returns for both.
std::optional<std::string> Statement::column_optional_text(int column) const {
  if (column_is_null(column)) {
    return std::nullopt;
  }
  return column_text(column);
}

bool Statement::column_is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Opened without SQLite's own mutex, so one connection must not be used by two threads at once.
Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Takes ownership before the result is checked, because a failed open usually still yields a
  // handle that has to be closed.
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    return make_error("cannot open database " + file.string() + ": " +
                      (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), 5000);
  std::unique_ptr<Connection> connection(new Connection(std::move(db)));
  // WAL keeps readers and the single writer apart and survives a kill at any moment;
  // NORMAL syncs at checkpoints, which in WAL mode loses no committed transaction on a crash of
  // the process (only, at worst, the last ones on a power cut).
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    auto done = exec_plain(*connection, pragma);
    if (!done) {
      return done.error();
    }
  }
  return connection;
}

// The cache keeps ownership and is keyed by the exact text, so values belong in parameters: each
// different text adds another entry.
Result<Statement> Connection::prepare(std::string_view sql) {
  const std::string key(sql);
  auto found = cache_.find(key);
  if (found == cache_.end()) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_.get(), key.c_str(), static_cast<int>(key.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
      return sqlite_error(db_.get(), "cannot prepare statement");
    }
    found = cache_.emplace(key, StatementHandle(raw)).first;
  }
  return Statement(found->second.get(), db_.get());
}

// Opens no transaction itself: when a statement fails, the earlier ones stay in effect unless the
// caller holds one. Rows are discarded.
Result<void> Connection::run_script(std::string_view sql) {
  const std::string script(sql);
  const char* next = script.c_str();
  while (*next != '\0') {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), next, -1, &raw, &tail) != SQLITE_OK) {
      return sqlite_error(db_.get(), "cannot prepare script statement");
    }
    StatementHandle statement(raw);
    // Moves past the statement just compiled. For "CREATE TABLE a(x); -- end" the second pass
    // yields no statement and reaches the end.
    next = tail;
    if (raw == nullptr) {
      continue;  // white space or a comment
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
      rc = sqlite3_step(raw);
    }
    if (rc != SQLITE_DONE) {
      return sqlite_error(db_.get(), "script statement failed");
    }
  }
  return {};
}

Result<Transaction> Transaction::begin(Connection& connection, Mode mode) {
  // IMMEDIATE takes the write lock now, so contention shows up here rather than at a later write;
  // DEFERRED takes no lock until the first access.
  auto begun = exec_plain(connection, mode == Mode::write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
  if (!begun) {
    return begun.error();
  }
  return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(other.connection_), open_(other.open_) {
  // Leaves just one object responsible for the rollback.
  other.open_ = false;
}

Transaction::~Transaction() {
  if (open_) {
    (void)exec_plain(*connection_, "ROLLBACK");
  }
}

// A failed commit leaves the transaction marked open, so the destructor still rolls it back.
Result<void> Transaction::commit() {
  auto done = exec_plain(*connection_, "COMMIT");
  if (done) {
    open_ = false;
  }
  return done;
}

}  // namespace ostrel::service::sqlite
