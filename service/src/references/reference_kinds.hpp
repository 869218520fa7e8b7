#pragma once

// The kinds of record another record may refer to. Each reference type names the record kind it
// is stored as, the module whose view code lets a caller see such a record, and how a record of
// it is described to whoever refers to it. A module that starts keeping records of its type
// fills in its kind and its describe function here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

// How a referenced record reads where it is referred to.
struct ReferenceDescription {
  std::string module_path;  // the record's page below the project, e.g. "documents/{id}"
  std::optional<std::string> display_number;
  std::optional<std::string> display_name;
  std::optional<std::string> status;
  // File-like records only.
  std::optional<std::uint64_t> file_size;
  std::optional<std::string> content_type;
};

struct ReferenceKind {
  std::string_view type;         // referenceType
  std::string_view record_kind;  // records.kind; empty while the module keeps no records
  std::string_view module;       // permission module key
  std::string_view view_code;
  ReferenceDescription (*describe)(const Record&) = nullptr;  // null while no records exist
  // For kinds whose records are not all visible to everyone holding the view code (contracts):
  // may this user see this record of the project? Null: the view code is enough.
  Result<bool> (*visible)(Storage& storage, const Project& project, const User& user,
                          const nlohmann::json& permissions, const Record& record) = nullptr;
};

std::span<const ReferenceKind> reference_kinds();
const ReferenceKind* find_reference_kind(std::string_view type);

// Does the kind keep records yet?
inline bool has_records(const ReferenceKind& kind) {
  return !kind.record_kind.empty() && kind.describe != nullptr;
}

}  // namespace ostrel::service
