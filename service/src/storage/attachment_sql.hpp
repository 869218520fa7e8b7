#pragma once

// The attachments table as both records and contracts use it: a contract's attachments live on
// its record, so the two share one way of reading a row and of adding one at the end of a list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/rows.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service::storage_detail {

inline constexpr std::string_view kAttachmentColumns =
    "id, record_id, reference_type, reference_id, storage_key, file_name, file_size, "
    "content_type, sort_order, carry_forward, created_at, created_by";

inline Attachment read_attachment(const sqlite::Statement& row) {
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

// Gives `added` its id, time and place at the end of its record's list and writes it; false when
// there is no record `added.record_id`. Call it inside a write transaction: the place is taken
// there, so two attachments added at once never share one.
inline Result<bool> insert_attachment_at_end(sqlite::Connection& connection, Attachment& added) {
  added.id = random_id();
  added.created_at = now_iso();
  const std::optional<std::int64_t> size =
      added.file_size ? std::optional<std::int64_t>(static_cast<std::int64_t>(*added.file_size))
                      : std::nullopt;
  auto order = query_one<std::int64_t>(
      connection,
      "INSERT INTO attachments (id, record_id, organisation_id, project_id, reference_type, "
      "reference_id, storage_key, file_name, file_size, content_type, sort_order, "
      "carry_forward, created_at, created_by) "
      "SELECT ?, r.id, r.organisation_id, r.project_id, ?, ?, ?, ?, ?, ?, "
      "(SELECT coalesce(max(sort_order), -1) + 1 FROM attachments WHERE record_id = r.id), "
      "?, ?, ? FROM records r WHERE r.id = ? RETURNING sort_order",
      [](const sqlite::Statement& row) { return row.column_int(0); }, added.id,
      added.reference_type, added.reference_id, added.storage_key, added.file_name, size,
      added.content_type, added.carry_forward, added.created_at, added.created_by, added.record_id);
  if (!order) {
    return order.error();
  }
  if (!*order) {
    return false;
  }
  added.sort_order = **order;
  return true;
}

}  // namespace ostrel::service::storage_detail
