#pragma once

// What every registered record kind (records/record_kinds.hpp) carries, under
// /api/project/{organisationId}/{projectId}/records/{recordId}:
// - attachments: GET lists them, POST adds a stored file of the project or a reference to
//   another of its records, DELETE .../attachments/{attachmentId} removes one;
// - activity: GET lists the record's log, newest first;
// - comments: POST adds one to the log.
// A record of another project, or of a kind that carries none of these, is not found.

#include <cstddef>
#include <string_view>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kRecordNotFound = "Record not found";
inline constexpr std::string_view kAttachmentNotFound = "Attachment not found";
inline constexpr std::string_view kReferencedRecordNotFound = "Referenced record not found";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kUnknownReferenceType = "Unknown reference type";
inline constexpr std::string_view kInvalidComment = "Comment must be 1 to 5000 characters";
}  // namespace text

inline constexpr std::size_t kMaxAttachmentNameCharacters = 255;
inline constexpr std::size_t kMaxCommentCharacters = 5000;

struct RecordRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> record_routes(const RecordRoutesDeps& deps);

}  // namespace ostrel::service
