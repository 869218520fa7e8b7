// The outbox of mail the service has written.

#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

// Records mail in the outbox table and reads it back. The caller supplies the id and creation
// time, which are stored unchanged. The listing leaves out the message text, so reading a mail in
// full means taking its id from the listing and looking it up with find_outbox_entry.
Result<void> Storage::add_outbox_entry(const OutboxEntry& entry) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "INSERT INTO outbox (id, sender, recipients, subject, file_name, created_at, "
                 "text_body) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 entry.id, entry.sender, entry.recipients, entry.subject, entry.file_name,
                 entry.created_at, entry.text);
}

// Newest first; entries with the same creation time fall back to rowid, highest first.
Result<std::vector<OutboxEntry>> Storage::list_outbox() {
  auto connection = pool_->acquire();
  return query_all<OutboxEntry>(
      *connection,
      "SELECT id, sender, recipients, subject, file_name, created_at FROM outbox "
      "ORDER BY created_at DESC, rowid DESC",
      [](const sqlite::Statement& row) {
        // The empty last field means the text was not loaded, not that the mail has none.
        return OutboxEntry{row.column_text(0), row.column_text(1), row.column_text(2),
                           row.column_text(3), row.column_text(4), row.column_text(5),
                           std::string()};
      });
}

Result<std::optional<OutboxEntry>> Storage::find_outbox_entry(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<OutboxEntry>(
      *connection,
      "SELECT id, sender, recipients, subject, file_name, created_at, text_body FROM outbox "
      "WHERE id = ?",
      [](const sqlite::Statement& row) {
        return OutboxEntry{row.column_text(0), row.column_text(1), row.column_text(2),
                           row.column_text(3), row.column_text(4), row.column_text(5),
                           row.column_text(6)};
      },
      id);
}

}  // namespace ostrel::service
