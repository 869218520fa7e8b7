#pragma once

// A response body on its way from the transfer to the page: bytes are buffered as they arrive and
// handed out one piece per `fetch_read_body`, each piece followed by one flag byte (0: more to
// come, 1: the body has ended and the other bytes of that reply are not used). A full buffer
// holds the transfer back until the page has read; a read that finds nothing waits for the next
// bytes instead of polling.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <ostrel/host/registry.hpp>

namespace ostrel::host {

// The reply of one body read: `bytes` then the flag byte 0, as a JSON array of numbers.
nlohmann::json body_piece_frame(std::string_view bytes);
// The reply once the body has ended: the single flag byte 1.
nlohmann::json body_end_frame();

class BodyStream {
 public:
  static constexpr std::size_t kDefaultHoldAt = 1024 * 1024;
  static constexpr std::size_t kDefaultPieceSize = 128 * 1024;

  explicit BodyStream(std::size_t hold_at = kDefaultHoldAt,
                      std::size_t piece_size = kDefaultPieceSize)
      : hold_at_(hold_at), piece_size_(piece_size) {}
  BodyStream(const BodyStream&) = delete;
  BodyStream& operator=(const BodyStream&) = delete;

  // Producer side. False when the buffer is full: the bytes were not taken, the producer holds
  // them back and offers them again once `read` reports that it may go on.
  bool offer(std::string_view bytes);
  void finish();
  void fail(std::string error);

  // Consumer side. Replies at once when a piece, the end or an error is there; otherwise keeps
  // the reply until the producer delivers. Only one read may wait at a time. Returns true when
  // the producer was held back and may go on now.
  bool read(Reply reply);
  // Ends the stream for both sides; a waiting read fails with `error`, later offers are dropped.
  void cancel(std::string error);

  // True once the end (or an error) has been handed to the page.
  bool delivered_end() const;

 private:
  // Under the lock: the reply for the current state, if one can be given now.
  std::optional<Result<nlohmann::json>> take_answer_locked();

  const std::size_t hold_at_;
  const std::size_t piece_size_;
  mutable std::mutex mutex_;
  std::string buffer_;
  std::size_t offset_ = 0;  // bytes of buffer_ already handed out
  bool finished_ = false;
  std::optional<std::string> error_;
  bool held_back_ = false;
  bool end_delivered_ = false;
  Reply waiting_;
};

}  // namespace ostrel::host
