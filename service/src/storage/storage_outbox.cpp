// The outbox of mail the service has written.

#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

Result<void> Storage::add_outbox_entry(const OutboxEntry& entry) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "INSERT INTO outbox (id, sender, recipients, subject, file_name, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 entry.id, entry.sender, entry.recipients, entry.subject, entry.file_name,
                 entry.created_at);
}

Result<std::vector<OutboxEntry>> Storage::list_outbox() {
  auto connection = pool_->acquire();
  return query_all<OutboxEntry>(
      *connection,
      "SELECT id, sender, recipients, subject, file_name, created_at FROM outbox "
      "ORDER BY created_at DESC, id",
      [](const sqlite::Statement& row) {
        return OutboxEntry{row.column_text(0), row.column_text(1), row.column_text(2),
                           row.column_text(3), row.column_text(4), row.column_text(5)};
      });
}

}  // namespace ostrel::service
