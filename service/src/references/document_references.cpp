/*
 * Reads the loosely typed JSON body of a document record into two views: the description that a
 * reference shows and the row that the register lists. Both take their text through text_of and
 * their size through size_of, so a field of the wrong type reads as absent and not as an error.
 * is_register_document decides from the storage key which records belong in the list, and the
 * register route calls it before it builds a row.
 */
#include "references/document_references.hpp"

#include <string_view>

namespace ostrel::service {

namespace {

// A text field of the body; missing, empty and non-text values all count as none.
std::optional<std::string> text_of(const nlohmann::json& body, std::string_view name) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto found = body.find(name);
  // The emptiness test reads the string in place and must come after is_string, because get_ref
  // throws on a value of another type.
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

std::optional<std::uint64_t> size_of(const nlohmann::json& body) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto found = body.find("size");
  if (found != body.end() && found->is_number_unsigned()) {
    return found->get<std::uint64_t>();
  }
  // Parsed JSON holds non-negative integers as unsigned, but a value built in code from a signed
  // integer stays signed. So 2048 is accepted in either form, while -1 and 2048.0 give none.
  if (found != body.end() && found->is_number_integer() && found->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(found->get<std::int64_t>());
  }
  return std::nullopt;
}

nlohmann::json or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

ReferenceDescription describe_document(const Record& record) {
  const nlohmann::json& body = record.body;
  ReferenceDescription description;
  description.module_path = "documents/" + record.id;
  description.display_number = text_of(body, "documentNumber");
  description.display_name = text_of(body, "documentName");
  // The name falls back from documentName to title to name: a body with an empty documentName and
  // the title "Plan A" shows "Plan A".
  if (!description.display_name) {
    description.display_name = text_of(body, "title");
  }
  if (!description.display_name) {
    description.display_name = text_of(body, "name");
  }
  description.status = text_of(body, "status");
  description.file_size = size_of(body);
  description.content_type = text_of(body, "type");
  return description;
}

bool is_register_document(const Record& record) {
  const auto key = text_of(record.body, "key");
  return key && key->starts_with("documents/");
}

nlohmann::json document_register_row(const Record& record) {
  const nlohmann::json& body = record.body;
  const auto size = size_of(body);
  return {{"id", record.id},
          {"documentNumber", or_null(text_of(body, "documentNumber"))},
          {"revision", or_null(text_of(body, "revision"))},
          {"documentName", or_null(text_of(body, "documentName"))},
          {"title", or_null(text_of(body, "title"))},
          {"fileName", or_null(text_of(body, "name"))},
          {"fileSize", size ? nlohmann::json(*size) : nlohmann::json(nullptr)},
          {"contentType", or_null(text_of(body, "type"))},
          {"storageKey", or_null(text_of(body, "key"))},
          {"status", or_null(text_of(body, "status"))},
          {"createdAt", record.created_at}};
}

}  // namespace ostrel::service
