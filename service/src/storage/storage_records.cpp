// The record store and per-project numbering sequences.

#include <cstdio>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Stores records of different kinds in one table, each with a JSON body and an optional project
// and parent, and hands out running numbers per project and prefix. The readers share this column
// list and read_record, which goes by position. The functions in storage_detail work on a
// connection passed to them, so a caller can combine them in one transaction; the Storage methods
// wrap them with a connection from the pool.
constexpr std::string_view kRecordColumns =
    "kind, id, organisation_id, project_id, parent_id, body, created_at, modified_at";

Record read_record(const sqlite::Statement& row) {
  Record record;
  record.kind = row.column_text(0);
  record.id = row.column_text(1);
  record.organisation_id = row.column_text(2);
  // Project and parent may both be NULL: a record can belong to the organisation alone and have no
  // parent.
  record.project_id = row.column_optional_text(3);
  record.parent_id = row.column_optional_text(4);
  record.body = parse_json_column(row.column_text(5));
  record.created_at = row.column_text(6);
  record.modified_at = row.column_text(7);
  return record;
}

}  // namespace

namespace storage_detail {

// Does not check the body or whether the parent exists; what the database rejects comes back as an
// error.
Result<Record> insert_record(sqlite::Connection& connection, const NewRecord& record) {
  // Taken once, so both times of a new record are equal.
  const std::string now = now_iso();
  Record created{record.kind,
                 random_id(),
                 record.organisation_id,
                 record.project_id,
                 record.parent_id,
                 record.body,
                 now,
                 now};
  auto done = execute(connection,
                      "INSERT INTO records (kind, id, organisation_id, project_id, parent_id, "
                      "body, created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      created.kind, created.id, created.organisation_id, created.project_id,
                      created.parent_id, created.body.dump(), now, now);
  if (!done) {
    return done.error();
  }
  return created;
}

// Writes the record first, because the activity entry needs its new id. Call it inside a
// transaction, or a failed entry would leave a record without its log line.
Result<Record> insert_logged_record(sqlite::Connection& connection, const NewLoggedRecord& record) {
  auto created = insert_record(connection, record.record);
  if (!created) {
    return created;
  }
  // Copied because the input is const; a record_id set by the caller is overwritten.
  ActivityEntry entry = record.entry;
  entry.record_id = created->id;
  if (auto written = insert_activity(connection, entry); !written) {
    return written.error();
  }
  return created;
}

}  // namespace storage_detail

// Provides the transaction that keeps the record and its activity entry together.
Result<Record> Storage::create_logged_record(const NewLoggedRecord& record) {
  auto connection = pool_->acquire();
  return in_write_transaction<Record>(*connection,
                                      [&] { return insert_logged_record(*connection, record); });
}

Result<Record> Storage::create_record(const NewRecord& record) {
  auto connection = pool_->acquire();
  return insert_record(*connection, record);
}

Result<std::optional<Record>> Storage::find_record(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<Record>(*connection,
                           "SELECT " + std::string(kRecordColumns) + " FROM records WHERE id = ?",
                           read_record, id);
}

// Oldest first. The id only gives records of the same time a fixed order, not the order they were
// made in.
Result<std::vector<Record>> Storage::list_records(const std::string& project_id,
                                                  const std::string& kind) {
  auto connection = pool_->acquire();
  return query_all<Record>(*connection,
                           "SELECT " + std::string(kRecordColumns) +
                               " FROM records WHERE project_id = ? AND kind = ? "
                               "ORDER BY created_at, id",
                           read_record, project_id, kind);
}

Result<std::vector<Record>> Storage::list_recent_records(const std::string& project_id,
                                                         const std::string& kind) {
  auto connection = pool_->acquire();
  // rowid breaks ties between records made within the same millisecond.
  return query_all<Record>(*connection,
                           "SELECT " + std::string(kRecordColumns) +
                               " FROM records WHERE project_id = ? AND kind = ? "
                               "ORDER BY created_at DESC, rowid DESC",
                           read_record, project_id, kind);
}

// Returns direct children of every kind; deeper levels need a call for each child.
Result<std::vector<Record>> Storage::list_children(const std::string& parent_id) {
  auto connection = pool_->acquire();
  return query_all<Record>(*connection,
                           "SELECT " + std::string(kRecordColumns) +
                               " FROM records WHERE parent_id = ? ORDER BY created_at, id",
                           read_record, parent_id);
}

// Replaces the whole body, so pass it complete. False means no record had this id.
Result<bool> Storage::update_record_body(const std::string& id, const nlohmann::json& body) {
  auto connection = pool_->acquire();
  auto done = execute(*connection, "UPDATE records SET body = ?, modified_at = ? WHERE id = ?",
                      body.dump(), now_iso(), id);
  if (!done) {
    return done.error();
  }
  // Must be read on the same connection, before another statement changes the count.
  return connection->changes() > 0;
}

Result<bool> Storage::delete_record(const std::string& id) {
  auto connection = pool_->acquire();
  auto done = execute(*connection, "DELETE FROM records WHERE id = ?", id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

// Each call uses up a number, even if the caller then does nothing with it.
Result<std::string> Storage::next_number(const std::string& project_id, const std::string& prefix,
                                         int width) {
  auto connection = pool_->acquire();
  return take_next_number(*connection, project_id, prefix, width);
}

namespace storage_detail {

// The first call for a project and prefix stores 2 and returns 2 - 1 = 1; the next raises it to 3
// and returns 2. With prefix "A" and width 4 these become "A-0001" and "A-0002". If the caller's
// transaction is rolled back, the increment is undone and the number is given out again.
Result<std::string> take_next_number(sqlite::Connection& connection, const std::string& project_id,
                                     const std::string& prefix, int width) {
  // One statement, so the read and the increment cannot interleave with another caller's.
  auto number = query_one<std::int64_t>(
      connection,
      "INSERT INTO sequences (project_id, prefix, next_number) VALUES (?, ?, 2) "
      "ON CONFLICT (project_id, prefix) DO UPDATE SET next_number = next_number + 1 "
      "RETURNING next_number - 1",
      [](const sqlite::Statement& row) { return row.column_int(0); }, project_id, prefix);
  if (!number) {
    return number.error();
  }
  // A successful query can still hold no row, so this second check comes before the value is used.
  if (!*number) {
    return make_error("the sequence returned no number");
  }
  // A 64-bit number takes at most 20 characters with its sign, which leaves room for padding.
  char digits[32];
  // A width below 1 is raised to 1, as printf would read a negative one as left alignment. Longer
  // numbers are not cut: 1234 at width 3 stays "1234".
  std::snprintf(digits, sizeof digits, "%0*lld", width < 1 ? 1 : width,
                static_cast<long long>(**number));
  return prefix + "-" + digits;
}

}  // namespace storage_detail

}  // namespace ostrel::service
