#pragma once

// Project documents as other records see them: the `document` records every project upload
// makes (body {key, name, size, type, uploadedBy}, later also documentNumber, documentName,
// title, revision and status), described for references and listed as register rows.

#include <nlohmann/json.hpp>

#include "references/reference_kinds.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

ReferenceDescription describe_document(const Record& record);

// Files put in the project's document area ("documents/..."). Uploads kept elsewhere, such as a
// record's own attachments under "attachments/", are not register documents.
bool is_register_document(const Record& record);

// {id, documentNumber, revision, documentName, title, fileName, fileSize, contentType,
// storageKey, status, createdAt}, absent values null.
nlohmann::json document_register_row(const Record& record);

}  // namespace ostrel::service
