#pragma once

// Pictures people upload (profile pictures, organisation logos): the single `file` part of a
// multipart body read into memory up to a limit, its type told by its first bytes, written to
// the file store at a key, and served back with headers that keep a browser from running it.

#include <cstdint>
#include <optional>
#include <string>

#include "account/image_types.hpp"
#include "http/route.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

class FileStore;

struct ReceivedPicture {
  bool complete = false;
  bool has_file = false;
  bool too_large = false;
  std::string bytes;
};

// Reads past the limit (dropping the bytes, up to the dispatcher's drain limit) so that the
// client still gets the answer.
ReceivedPicture receive_picture(UploadSource& upload, std::uint64_t limit);

// The received picture's type, or the failure to send: 400 with `wrong_type`, 413 with
// `too_large`, 400 for an upload cut short.
struct CheckedPicture {
  std::optional<ImageType> type;
  std::optional<Reply> refusal;
};
CheckedPicture check_picture(UploadSource* upload, std::uint64_t limit, std::string& bytes);

// Writes the bytes to the key's place in the store (a complete file or none).
Result<void> store_picture(FileStore& files, const std::string& key, const std::string& bytes);

// The stored picture at the key as a reply, or nothing when no file is there.
Result<std::optional<Reply>> picture_reply(const FileStore& files, const std::string& key,
                                           std::string_view content_type,
                                           std::string_view cache_control);

}  // namespace ostrel::service
