#pragma once

// What may be attached to a record, or to a contract through its record: a stored file of the
// same project, or another record of it that the caller may see. The callers answer a refusal
// each in their own words, so these only find and describe; none replies.

#include <optional>
#include <string>

#include "core/text.hpp"
#include "core/utf8.hpp"
#include "records/record_routes.hpp"
#include "references/reference_resolver.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

// A name typed for an attachment, trimmed and cut to the longest one kept (between UTF-8
// sequences, so the cut never splits a character).
inline std::string attachment_name(const std::string& given) {
  const std::string text = trimmed(given);
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size() && count < kMaxAttachmentNameCharacters; ++count) {
    const std::size_t length = utf8_sequence_length(text, end);
    end += length == 0 ? 1 : length;
  }
  return text.substr(0, end);
}

// The stored file under `key` as an attachment with the file's own name, size and type; none
// when there is no such file in `project`. A file of another project reads as missing, so its
// existence is never given away.
inline Result<std::optional<Attachment>> project_file_attachment(Storage& storage,
                                                                 const Project& project,
                                                                 const std::string& key) {
  auto file = storage.find_stored_file(key);
  if (!file) {
    return file.error();
  }
  if (!*file || (*file)->project_id != project.id ||
      (*file)->organisation_id != project.organisation_id) {
    return std::optional<Attachment>();
  }
  Attachment attachment;
  attachment.storage_key = (*file)->key;
  attachment.file_name = (*file)->name;
  attachment.file_size = (*file)->size;
  attachment.content_type = (*file)->content_type;
  return std::optional<Attachment>(std::move(attachment));
}

// A reference to the record `reference` names, when `scope` may see it; none otherwise. Its size
// and type are the record's own; its name is `label` when that keeps any text, else the record's.
inline Result<std::optional<Attachment>> referenced_record_attachment(
    Storage& storage, const ReferenceScope& scope, const ReferenceRequest& reference,
    const std::string& label) {
  auto resolved = resolve_reference(storage, scope, reference);
  if (!resolved) {
    return resolved.error();
  }
  if (!*resolved) {
    return std::optional<Attachment>();
  }
  const ReferenceDescription& description = **resolved;
  Attachment attachment;
  attachment.reference_type = reference.type;
  attachment.reference_id = reference.id;
  std::string name = attachment_name(label);
  if (name.empty()) {
    name = description.display_name.value_or(description.display_number.value_or(reference.type));
  }
  attachment.file_name = std::move(name);
  attachment.file_size = description.file_size;
  attachment.content_type = description.content_type;
  return std::optional<Attachment>(std::move(attachment));
}

}  // namespace ostrel::service
