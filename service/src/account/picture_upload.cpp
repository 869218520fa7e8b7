/*
 * Takes a picture out of a multipart body, checks it, writes it to the file store and builds the
 * reply that serves it. check_picture runs receive_picture and fills the caller's bytes only when
 * it sets no refusal. store_picture and picture_reply share nothing but the key, so whoever serves
 * the picture has to supply its content type again.
 */
#include "account/picture_upload.hpp"

#include "account/account_routes.hpp"
#include "files/file_store.hpp"
#include "http/dispatcher.hpp"

namespace ostrel::service {

ReceivedPicture receive_picture(UploadSource& upload, std::uint64_t limit) {
  ReceivedPicture received;
  bool in_file = false;
  std::uint64_t dropped = 0;
  received.complete = upload.read(
      [&](const UploadSource::Part& part) {
        // Only the first part named file counts: once has_file is set, a second one leaves in_file
        // false and its bytes are skipped.
        in_file = part.name == "file" && !received.has_file;
        received.has_file = received.has_file || in_file;
        return true;
      },
      [&](const char* data, std::size_t length) {
        if (!in_file) {
          return true;
        }
        // The flag is tested first because the cleared buffer would otherwise take later chunks
        // again. With a limit of 10 and chunks of 6, 6 and 3, the second would make 12, so the
        // buffer is emptied and dropped becomes 6, then 9.
        if (received.too_large || received.bytes.size() + length > limit) {
          received.too_large = true;
          received.bytes.clear();
          dropped += length;
          return dropped <= kDrainLimit;
        }
        received.bytes.append(data, length);
        return true;
      });
  return received;
}

CheckedPicture check_picture(UploadSource* upload, std::uint64_t limit, std::string& bytes) {
  CheckedPicture checked;
  if (upload == nullptr || !upload->is_multipart()) {
    checked.refusal = failure(400, text::kAvatarWrongType);
    return checked;
  }
  ReceivedPicture received = receive_picture(*upload, limit);
  // Tested before complete, so that a read given up at the drain limit is answered with 413 and
  // not as a cut-off upload.
  if (received.too_large) {
    checked.refusal = failure(413, text::kAvatarTooLarge);
    return checked;
  }
  if (!received.complete) {
    checked.refusal = failure(400, "The upload was incomplete");
    return checked;
  }
  checked.type = received.has_file ? profile_image_type(received.bytes) : std::nullopt;
  if (!checked.type) {
    checked.refusal = failure(400, text::kAvatarWrongType);
    return checked;
  }
  bytes = std::move(received.bytes);
  return checked;
}

Result<void> store_picture(FileStore& files, const std::string& key, const std::string& bytes) {
  auto incoming = files.receive();
  if (!incoming) {
    return incoming.error();
  }
  if (!(*incoming)->write(bytes.data(), bytes.size())) {
    return make_error("writing a picture failed");
  }
  if (auto finished = (*incoming)->finish(); !finished) {
    return finished;
  }
  return files.place(**incoming, key);
}

Result<std::optional<Reply>> picture_reply(const FileStore& files, const std::string& key,
                                           std::string_view content_type,
                                           std::string_view cache_control) {
  auto opened = files.open_file(key);
  if (!opened) {
    return opened.error();
  }
  // No file at the key is a successful result holding an empty optional, which callers must tell
  // apart from an error.
  if (!*opened) {
    return std::optional<Reply>();
  }
  Reply reply;
  reply.file = std::move(*opened);
  reply.content_type = std::string(content_type);
  reply.with_header("X-Content-Type-Options", "nosniff");
  reply.with_header("Content-Security-Policy", "sandbox");
  reply.with_header("Cache-Control", std::string(cache_control));
  return std::optional<Reply>(std::move(reply));
}

}  // namespace ostrel::service
