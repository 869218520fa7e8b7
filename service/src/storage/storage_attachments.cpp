// Records' attachments: stored files and references to other records, each change written to
// the record's activity log in the same transaction.

#include "storage/attachment_sql.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

// Lists, adds and removes the attachments of a record. Adding and removing each run in one write
// transaction that also calls insert_activity, so a failed log entry is returned as an error from
// within the transaction that made the change. Both set the entry's record id themselves, which
// keeps the log entry with the record whose attachment changed. The list follows sort_order, with
// rowid deciding between equal positions.
Result<std::vector<Attachment>> Storage::list_attachments(const std::string& record_id) {
  auto connection = pool_->acquire();
  return query_all<Attachment>(*connection,
                               "SELECT " + std::string(kAttachmentColumns) +
                                   " FROM attachments WHERE record_id = ? ORDER BY sort_order, "
                                   "rowid",
                               read_attachment, record_id);
}

// Works on a copy of the attachment, which is handed to insert_attachment_at_end and returned once
// the log entry is written.
Result<Attachment> Storage::add_attachment(const Attachment& attachment,
                                           const ActivityEntry& entry) {
  auto connection = pool_->acquire();
  return in_write_transaction<Attachment>(*connection, [&]() -> Result<Attachment> {
    Attachment added = attachment;
    auto inserted = insert_attachment_at_end(*connection, added);
    if (!inserted) {
      return inserted.error();
    }
    // False without an error means there was no record to attach to; it is turned into an error
    // here, before anything is logged.
    if (!*inserted) {
      return make_error("no record " + added.record_id + " to attach to");
    }
    ActivityEntry logged = entry;
    logged.record_id = added.record_id;
    if (auto written = insert_activity(*connection, logged); !written) {
      return written.error();
    }
    return added;
  });
}

// The caller passes a function and not a finished entry, because the text of the entry can depend
// on the attachment, which is known only once its row has been deleted.
Result<std::optional<Attachment>> Storage::remove_attachment(
    const std::string& record_id, const std::string& attachment_id,
    const std::function<ActivityEntry(const Attachment&)>& entry_for) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<Attachment>>(
      *connection, [&]() -> Result<std::optional<Attachment>> {
        // RETURNING deletes the row and reads it in one statement. Matching record_id as well
        // keeps an attachment of another record from being removed through this one.
        auto removed = query_one<Attachment>(*connection,
                                             "DELETE FROM attachments WHERE id = ? AND "
                                             "record_id = ? RETURNING " +
                                                 std::string(kAttachmentColumns),
                                             read_attachment, attachment_id, record_id);
        // Passes on either a failure or an empty optional for no such attachment; in both cases
        // nothing is logged.
        if (!removed || !*removed) {
          return removed;
        }
        ActivityEntry logged = entry_for(**removed);
        logged.record_id = record_id;
        if (auto written = insert_activity(*connection, logged); !written) {
          return written.error();
        }
        return removed;
      });
}

}  // namespace ostrel::service
