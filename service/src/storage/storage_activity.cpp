// Records' activity logs. Entries are only ever added: a log is the history of its record.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Writes and reads the activity log of records. An entry goes in through insert_activity, which
// add_activity calls on a connection from the pool and which the attachment code calls inside its
// own transaction, so that a change and its log entry stand or fall together. Reading selects the
// columns below and hands each row to read_activity, which picks values by position, so a column
// added or moved here has to be moved there as well.
constexpr std::string_view kActivityColumns =
    "id, record_id, timestamp, type, action, field_name, previous_value, new_value, from_status, "
    "to_status, comment, content, user_id, user_name";

ActivityEntry read_activity(const sqlite::Statement& row) {
  ActivityEntry entry;
  entry.id = row.column_text(0);
  entry.record_id = row.column_text(1);
  entry.timestamp = row.column_text(2);
  entry.type = row.column_optional_text(3);
  entry.action = row.column_optional_text(4);
  entry.field_name = row.column_optional_text(5);
  entry.previous_value = row.column_optional_text(6);
  entry.new_value = row.column_optional_text(7);
  entry.from_status = row.column_optional_text(8);
  entry.to_status = row.column_optional_text(9);
  entry.comment = row.column_optional_text(10);
  entry.content = row.column_optional_text(11);
  entry.user_id = row.column_optional_text(12);
  entry.user_name = row.column_text(13);
  return entry;
}

}  // namespace

namespace storage_detail {

// Files a copy of the entry under a fresh id and the current time, whatever the caller put in
// those two fields, and returns that copy so the caller sees what was stored. It opens no
// transaction, so it can run inside one the caller already holds.
Result<ActivityEntry> insert_activity(sqlite::Connection& connection, const ActivityEntry& entry) {
  ActivityEntry written = entry;
  written.id = random_id();
  written.timestamp = now_iso();
  // The organisation and project come from the record itself, so an entry can never be filed
  // under another place than its record.
  auto done = execute(connection,
                      "INSERT INTO activity (id, record_id, organisation_id, project_id, "
                      "timestamp, type, action, field_name, previous_value, new_value, "
                      "from_status, to_status, comment, content, user_id, user_name) "
                      "SELECT ?, id, organisation_id, project_id, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ? FROM records WHERE id = ?",
                      written.id, written.timestamp, written.type, written.action,
                      written.field_name, written.previous_value, written.new_value,
                      written.from_status, written.to_status, written.comment, written.content,
                      written.user_id, written.user_name, written.record_id);
  if (!done) {
    return done.error();
  }
  // The INSERT takes its row from a SELECT on records, so an unknown record id is not an SQL
  // error: it inserts nothing. The change count is the one sign of that, and it must be read
  // before another statement runs on this connection.
  if (connection.changes() == 0) {
    return make_error("no record " + written.record_id + " to log activity for");
  }
  return written;
}

}  // namespace storage_detail

// A single INSERT needs no transaction around it.
Result<ActivityEntry> Storage::add_activity(const ActivityEntry& entry) {
  auto connection = pool_->acquire();
  return insert_activity(*connection, entry);
}

// Newest entries come first. A record without entries, or an id that is not known, gives an empty
// list and not an error.
Result<std::vector<ActivityEntry>> Storage::list_activity(const std::string& record_id) {
  auto connection = pool_->acquire();
  // rowid keeps entries written within the same millisecond in the order they were written.
  return query_all<ActivityEntry>(*connection,
                                  "SELECT " + std::string(kActivityColumns) +
                                      " FROM activity WHERE record_id = ? "
                                      "ORDER BY timestamp DESC, rowid DESC",
                                  read_activity, record_id);
}

}  // namespace ostrel::service
