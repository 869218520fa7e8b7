#include "storage/migrations.hpp"

#include <array>
#include <string>

#include "core/clock.hpp"

namespace ostrel::service {

namespace {

struct Migration {
  int version;
  const char* script;
};

// Append new migrations at the end; never edit one that has shipped.
constexpr std::array kMigrations = {
    Migration{1, R"sql(
CREATE TABLE organisations (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  account_type TEXT NOT NULL CHECK (account_type IN ('host', 'guest')),
  settings TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(settings)),
  created_at TEXT NOT NULL
);

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE CHECK (email = lower(email)),
  password_hash TEXT,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  job_title TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  verified INTEGER NOT NULL DEFAULT 0 CHECK (verified IN (0, 1)),
  organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_user ON sessions(user_id);
CREATE INDEX sessions_expiry ON sessions(expires_at);

CREATE TABLE organisation_members (
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at TEXT NOT NULL,
  PRIMARY KEY (organisation_id, user_id)
) WITHOUT ROWID;
CREATE INDEX organisation_members_user ON organisation_members(user_id);

CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  archived_at TEXT,
  fields TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(fields)),
  created_at TEXT NOT NULL
);
CREATE INDEX projects_organisation ON projects(organisation_id);

CREATE TABLE project_members (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at TEXT NOT NULL,
  PRIMARY KEY (project_id, user_id)
) WITHOUT ROWID;
CREATE INDEX project_members_user ON project_members(user_id);

CREATE TABLE stored_files (
  key TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id),
  project_id TEXT REFERENCES projects(id),
  name TEXT NOT NULL,
  size INTEGER NOT NULL CHECK (size >= 0),
  content_type TEXT NOT NULL,
  created_at TEXT NOT NULL,
  uploader_id TEXT REFERENCES users(id) ON DELETE SET NULL
) WITHOUT ROWID;
CREATE INDEX stored_files_organisation ON stored_files(organisation_id);
CREATE INDEX stored_files_project ON stored_files(project_id);

CREATE TABLE records (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  organisation_id TEXT NOT NULL REFERENCES organisations(id),
  project_id TEXT REFERENCES projects(id),
  parent_id TEXT REFERENCES records(id) ON DELETE CASCADE,
  body TEXT NOT NULL CHECK (json_valid(body)),
  created_at TEXT NOT NULL,
  modified_at TEXT NOT NULL
);
CREATE INDEX records_project_kind ON records(project_id, kind);
CREATE INDEX records_organisation_kind ON records(organisation_id, kind);
CREATE INDEX records_parent ON records(parent_id);

CREATE TABLE sequences (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  prefix TEXT NOT NULL,
  next_number INTEGER NOT NULL CHECK (next_number >= 1),
  PRIMARY KEY (project_id, prefix)
) WITHOUT ROWID;

CREATE TABLE outbox (
  id TEXT PRIMARY KEY,
  sender TEXT NOT NULL,
  recipients TEXT NOT NULL,
  subject TEXT NOT NULL,
  file_name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX outbox_created ON outbox(created_at);
)sql"},
};

Result<int> current_version(sqlite::Connection& connection) {
  auto statement = connection.prepare("SELECT coalesce(max(version), 0) FROM schema_version");
  if (!statement) {
    return statement.error();
  }
  auto row = statement->step();
  if (!row) {
    return row.error();
  }
  return static_cast<int>(statement->column_int(0));
}

}  // namespace

int latest_schema_version() { return kMigrations.back().version; }

Result<int> migrate(sqlite::Connection& connection) {
  auto created = connection.run_script(
      "CREATE TABLE IF NOT EXISTS schema_version ("
      " version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)");
  if (!created) {
    return created.error();
  }
  auto version = current_version(connection);
  if (!version) {
    return version.error();
  }
  if (*version > latest_schema_version()) {
    return make_error("the database has schema version " + std::to_string(*version) +
                      ", newer than this build knows (" + std::to_string(latest_schema_version()) +
                      ")");
  }
  for (const Migration& migration : kMigrations) {
    if (migration.version <= *version) {
      continue;
    }
    auto transaction = sqlite::Transaction::begin(connection, sqlite::Transaction::Mode::write);
    if (!transaction) {
      return transaction.error();
    }
    if (auto applied = connection.run_script(migration.script); !applied) {
      return make_error("migration " + std::to_string(migration.version) +
                        " failed: " + applied.error().message);
    }
    auto record =
        connection.prepare("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)");
    if (!record) {
      return record.error();
    }
    record->bind_all(migration.version, now_iso());
    if (auto done = record->run(); !done) {
      return done.error();
    }
    if (auto committed = transaction->commit(); !committed) {
      return committed.error();
    }
  }
  return latest_schema_version();
}

}  // namespace ostrel::service
