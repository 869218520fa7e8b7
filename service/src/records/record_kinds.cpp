/*
 * Looks up a record kind by scanning a small constant table; the pointer returned stays valid for
 * the whole run.
 */
#include "records/record_kinds.hpp"

#include <array>

namespace ostrel::service {

namespace {

constexpr std::array kRecordKinds = {
    RecordKind{"document", "documents", "can_view_documents", "can_upload_documents"},
};

}  // namespace

const RecordKind* find_record_kind(std::string_view kind) {
  for (const RecordKind& known : kRecordKinds) {
    if (known.kind == kind) {
      return &known;
    }
  }
  return nullptr;
}

}  // namespace ostrel::service
