/*
 * Passes a body from a producer to a reader that asks for one JSON frame at a time. `offer` fills
 * a buffer; `read` takes a piece from it or parks its callback, which the next producer call then
 * answers. One mutex guards all the state, and callbacks run after it is released, so they may
 * call back into the stream. Buffered bytes go out before an end or a failure, except on `cancel`,
 * which drops them.
 */
#include <ostrel/host/body_stream.hpp>

namespace ostrel::host {

nlohmann::json body_piece_frame(std::string_view bytes) {
  nlohmann::json frame = nlohmann::json::array();
  frame.get_ref<nlohmann::json::array_t&>().reserve(bytes.size() + 1);
  // The cast keeps byte 0xFF as 255 rather than -1 where `char` is signed. `AB` becomes
  // `[65,66,0]`: the last element is 0 for a piece, and 1 in the end frame.
  for (const char c : bytes) frame.push_back(static_cast<unsigned char>(c));
  frame.push_back(0);
  return frame;
}

nlohmann::json body_end_frame() { return nlohmann::json::array({1}); }

bool BodyStream::offer(std::string_view bytes) {
  Reply reader;
  std::optional<Result<nlohmann::json>> answer;
  {
    std::lock_guard lock(mutex_);
    if (error_ || finished_) return true;  // cancelled: nobody reads these bytes any more
    // Refused bytes are not stored, so the caller must offer them again once `read` returns true.
    // The test precedes the append, so one large offer may overshoot `hold_at_`.
    if (buffer_.size() - offset_ >= hold_at_) {
      held_back_ = true;
      return false;
    }
    buffer_.append(bytes);
    if (waiting_) {
      answer = take_answer_locked();
      if (answer) reader = std::move(waiting_);
      waiting_ = nullptr;
    }
  }
  if (reader) reader(std::move(*answer));
  return true;
}

void BodyStream::finish() {
  Reply reader;
  std::optional<Result<nlohmann::json>> answer;
  {
    std::lock_guard lock(mutex_);
    if (error_ || finished_) return;
    finished_ = true;
    if (waiting_) {
      // `finished_` is already set, so an answer is certain and the dereference below always has a
      // value.
      answer = take_answer_locked();
      reader = std::move(waiting_);
      waiting_ = nullptr;
    }
  }
  if (reader) reader(std::move(*answer));
}

void BodyStream::fail(std::string error) {
  Reply reader;
  std::optional<Result<nlohmann::json>> answer;
  {
    std::lock_guard lock(mutex_);
    if (error_ || finished_) return;
    error_ = std::move(error);
    if (waiting_) {
      answer = take_answer_locked();
      reader = std::move(waiting_);
      waiting_ = nullptr;
    }
  }
  if (reader) reader(std::move(*answer));
}

void BodyStream::cancel(std::string error) {
  Reply reader;
  {
    std::lock_guard lock(mutex_);
    // An earlier error is kept for later reads, while a parked reader gets the new text.
    if (!error_) error_ = error;
    buffer_.clear();
    offset_ = 0;
    reader = std::move(waiting_);
    waiting_ = nullptr;
  }
  if (reader) reader(make_error(std::move(error)));
}

bool BodyStream::read(Reply reply) {
  std::optional<Result<nlohmann::json>> answer;
  bool resume = false;
  {
    std::lock_guard lock(mutex_);
    // The first read stays parked; only the second one is answered with this error.
    if (waiting_) {
      answer = make_error("a read of this body is already waiting");
    } else {
      answer = take_answer_locked();
      if (!answer) waiting_ = std::move(reply);
    }
    // Checked after the piece is taken. Clearing the flag makes only one read report that the
    // producer should go on.
    if (held_back_ && buffer_.size() - offset_ < hold_at_) {
      held_back_ = false;
      resume = true;
    }
  }
  if (answer && reply) reply(std::move(*answer));
  return resume;
}

bool BodyStream::delivered_end() const {
  std::lock_guard lock(mutex_);
  return end_delivered_;
}

// The caller must hold `mutex_`. An empty result means there is nothing to say yet; an error or
// end is given again on each later call.
std::optional<Result<nlohmann::json>> BodyStream::take_answer_locked() {
  if (offset_ < buffer_.size()) {
    const std::size_t size = std::min(piece_size_, buffer_.size() - offset_);
    auto frame = body_piece_frame(std::string_view(buffer_).substr(offset_, size));
    offset_ += size;
    // With 100 bytes and pieces of 30, the first read only moves the offset to 30; the second
    // reaches 60, past half, and the buffer shrinks to 40.
    if (offset_ == buffer_.size()) {
      buffer_.clear();
      offset_ = 0;
    } else if (offset_ * 2 >= buffer_.size()) {
      // A reader that never quite catches up must not keep the read bytes alive forever.
      buffer_.erase(0, offset_);
      offset_ = 0;
    }
    return Result<nlohmann::json>(std::move(frame));
  }
  if (error_) {
    end_delivered_ = true;
    return Result<nlohmann::json>(make_error(*error_));
  }
  if (finished_) {
    end_delivered_ = true;
    return Result<nlohmann::json>(body_end_frame());
  }
  return std::nullopt;
}

}  // namespace ostrel::host
