// Stored files: ownership, storage accounting and the document record of a project upload
// (made with the first entry of its activity log).

#include <algorithm>

#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Keeps one row per stored file key and measures an organisation's use of storage by adding up the
// sizes of its rows. Storing a file runs in one write transaction: check who owns the key, check
// the limit, write the row, add the optional document record, place the bytes, then commit. Reads
// go through one shared column list and one row reader, which have to agree on column order.
StoredFile read_stored_file(const sqlite::Statement& row) {
  StoredFile file;
  file.key = row.column_text(0);
  file.organisation_id = row.column_text(1);
  file.project_id = row.column_optional_text(2);
  file.name = row.column_text(3);
  file.size = static_cast<std::uint64_t>(row.column_int(4));
  file.content_type = row.column_text(5);
  file.created_at = row.column_text(6);
  file.uploader_id = row.column_optional_text(7);
  return file;
}

// The reader above takes these columns by position, so a column added or moved here needs the same
// change there.
constexpr std::string_view kFileColumns =
    "key, organisation_id, project_id, name, size, content_type, created_at, uploader_id";

// The sum is taken from the rows on every call, so there is no separate counter to keep in step.
// An organisation without files gets 0 through coalesce.
Result<std::uint64_t> used_bytes(sqlite::Connection& connection,
                                 const std::string& organisation_id) {
  auto used = query_one<std::int64_t>(
      connection, "SELECT coalesce(sum(size), 0) FROM stored_files WHERE organisation_id = ?",
      [](const sqlite::Statement& row) { return row.column_int(0); }, organisation_id);
  if (!used) {
    return used.error();
  }
  return static_cast<std::uint64_t>(used->value_or(0));
}

}  // namespace

Result<std::optional<StoredFile>> Storage::find_stored_file(const std::string& key) {
  auto connection = pool_->acquire();
  return query_one<StoredFile>(
      *connection, "SELECT " + std::string(kFileColumns) + " FROM stored_files WHERE key = ?",
      read_stored_file, key);
}

Result<StoreFileResult> Storage::store_file(const StoredFile& file,
                                            std::uint64_t storage_limit_bytes,
                                            const std::optional<NewLoggedRecord>& document,
                                            const std::function<Result<void>()>& place_bytes) {
  auto connection = pool_->acquire();
  auto transaction = sqlite::Transaction::begin(*connection, sqlite::Transaction::Mode::write);
  if (!transaction) {
    return transaction.error();
  }
  // Looked up on the transaction's own connection, because find_stored_file would acquire another
  // one and read outside the transaction.
  auto existing = query_one<StoredFile>(
      *connection, "SELECT " + std::string(kFileColumns) + " FROM stored_files WHERE key = ?",
      read_stored_file, file.key);
  if (!existing) {
    return existing.error();
  }
  std::uint64_t replaced_size = 0;
  if (*existing) {
    const StoredFile& current = **existing;
    // A key can be overwritten only from the same organisation and project. Project ids are
    // compared as optionals, so a file without a project doesn't match one that has a project.
    if (current.organisation_id != file.organisation_id || current.project_id != file.project_id) {
      return StoreFileResult{StoreFileOutcome::owned_by_someone_else, std::nullopt};
    }
    replaced_size = current.size;
  }
  auto used = used_bytes(*connection, file.organisation_id);
  if (!used) {
    return used.error();
  }
  // A replaced file gives its old size back first: with 900 used, 200 replaced and 300 new, the
  // total is 1000, which still fits a limit of 1000. The min keeps the unsigned subtraction from
  // wrapping below zero.
  const std::uint64_t after = *used - std::min(*used, replaced_size) + file.size;
  if (after > storage_limit_bytes) {
    return StoreFileResult{StoreFileOutcome::storage_limit_exceeded, std::nullopt};
  }
  // On conflict the organisation and project stay untouched, as the check above has shown them to
  // be equal.
  auto saved = execute(*connection,
                       "INSERT INTO stored_files (key, organisation_id, project_id, name, size, "
                       "content_type, created_at, uploader_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (key) DO UPDATE SET name = excluded.name, "
                       "size = excluded.size, content_type = excluded.content_type, "
                       "created_at = excluded.created_at, uploader_id = excluded.uploader_id",
                       file.key, file.organisation_id, file.project_id, file.name, file.size,
                       file.content_type, file.created_at, file.uploader_id);
  if (!saved) {
    return saved.error();
  }
  StoreFileResult result;
  if (document) {
    auto record = insert_logged_record(*connection, *document);
    if (!record) {
      return record.error();
    }
    result.document_id = record->id;
  }
  // Runs after the database writes and before the commit, so when placing the bytes fails, neither
  // the row nor the document record is committed.
  if (auto placed = place_bytes(); !placed) {
    return placed.error();
  }
  if (auto committed = transaction->commit(); !committed) {
    return committed.error();
  }
  return result;
}

// Removes the row, and with it the file's share of the used storage; the result is false when no
// row has the key.
Result<bool> Storage::delete_stored_file(const std::string& key) {
  auto connection = pool_->acquire();
  auto done = execute(*connection, "DELETE FROM stored_files WHERE key = ?", key);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

Result<std::uint64_t> Storage::storage_used_by(const std::string& organisation_id) {
  auto connection = pool_->acquire();
  return used_bytes(*connection, organisation_id);
}

}  // namespace ostrel::service
