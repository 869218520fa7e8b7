// Records' attachments: stored files and references to other records, each change written to
// the record's activity log in the same transaction.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

constexpr std::string_view kAttachmentColumns =
    "id, record_id, reference_type, reference_id, storage_key, file_name, file_size, "
    "content_type, sort_order, carry_forward, created_at, created_by";

Attachment read_attachment(const sqlite::Statement& row) {
  Attachment attachment;
  attachment.id = row.column_text(0);
  attachment.record_id = row.column_text(1);
  attachment.reference_type = row.column_optional_text(2);
  attachment.reference_id = row.column_optional_text(3);
  attachment.storage_key = row.column_optional_text(4);
  attachment.file_name = row.column_text(5);
  if (!row.column_is_null(6)) {
    attachment.file_size = static_cast<std::uint64_t>(row.column_int(6));
  }
  attachment.content_type = row.column_optional_text(7);
  attachment.sort_order = row.column_int(8);
  attachment.carry_forward = row.column_int(9) != 0;
  attachment.created_at = row.column_text(10);
  attachment.created_by = row.column_optional_text(11);
  return attachment;
}

std::optional<std::int64_t> optional_size(const std::optional<std::uint64_t>& size) {
  return size ? std::optional<std::int64_t>(static_cast<std::int64_t>(*size)) : std::nullopt;
}

}  // namespace

Result<std::vector<Attachment>> Storage::list_attachments(const std::string& record_id) {
  auto connection = pool_->acquire();
  return query_all<Attachment>(*connection,
                               "SELECT " + std::string(kAttachmentColumns) +
                                   " FROM attachments WHERE record_id = ? ORDER BY sort_order, "
                                   "rowid",
                               read_attachment, record_id);
}

Result<Attachment> Storage::add_attachment(const Attachment& attachment,
                                           const ActivityEntry& entry) {
  auto connection = pool_->acquire();
  return in_write_transaction<Attachment>(*connection, [&]() -> Result<Attachment> {
    Attachment added = attachment;
    added.id = random_id();
    added.created_at = now_iso();
    // The next place at the end of the list is taken inside the write transaction, so two
    // attachments added at once never share one.
    auto order = query_one<std::int64_t>(
        *connection,
        "INSERT INTO attachments (id, record_id, organisation_id, project_id, reference_type, "
        "reference_id, storage_key, file_name, file_size, content_type, sort_order, "
        "carry_forward, created_at, created_by) "
        "SELECT ?, r.id, r.organisation_id, r.project_id, ?, ?, ?, ?, ?, ?, "
        "(SELECT coalesce(max(sort_order), -1) + 1 FROM attachments WHERE record_id = r.id), "
        "?, ?, ? FROM records r WHERE r.id = ? RETURNING sort_order",
        [](const sqlite::Statement& row) { return row.column_int(0); }, added.id,
        added.reference_type, added.reference_id, added.storage_key, added.file_name,
        optional_size(added.file_size), added.content_type, added.carry_forward, added.created_at,
        added.created_by, added.record_id);
    if (!order) {
      return order.error();
    }
    if (!*order) {
      return make_error("no record " + added.record_id + " to attach to");
    }
    added.sort_order = **order;
    ActivityEntry logged = entry;
    logged.record_id = added.record_id;
    if (auto written = insert_activity(*connection, logged); !written) {
      return written.error();
    }
    return added;
  });
}

Result<std::optional<Attachment>> Storage::remove_attachment(
    const std::string& record_id, const std::string& attachment_id,
    const std::function<ActivityEntry(const Attachment&)>& entry_for) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<Attachment>>(
      *connection, [&]() -> Result<std::optional<Attachment>> {
        auto removed = query_one<Attachment>(*connection,
                                             "DELETE FROM attachments WHERE id = ? AND "
                                             "record_id = ? RETURNING " +
                                                 std::string(kAttachmentColumns),
                                             read_attachment, attachment_id, record_id);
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
