#pragma once

// The record kinds that carry attachments, an activity log and comments, with the module codes
// that guard them: reading needs the view code, changing attachments the edit code. A module
// whose records carry them adds its kind here.

#include <string_view>

namespace ostrel::service {

struct RecordKind {
  std::string_view kind;    // records.kind
  std::string_view module;  // permission module key
  std::string_view view_code;
  std::string_view edit_code;
};

// Null for a kind that carries none of them.
const RecordKind* find_record_kind(std::string_view kind);

}  // namespace ostrel::service
