/*
 * Trims, cleans and measures typed text. Trimming and cleaning compare single bytes, which works
 * on UTF-8 because ASCII bytes do not occur inside longer sequences; lengths are counted in whole
 * sequences instead.
 */
#include "core/text.hpp"

#include "core/utf8.hpp"

namespace ostrel::service {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_space(text.back())) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t length = utf8_sequence_length(text, i);
    // Zero means no valid sequence starts here. Stepping one byte keeps the loop moving, so a
    // two-byte letter followed by a stray 0xff counts as 2.
    i += length == 0 ? 1 : length;
  }
  return count;
}

std::optional<std::string_view> length_problem(std::string_view value, std::size_t most,
                                               std::string_view too_long, std::size_t least,
                                               std::string_view too_short) {
  const std::size_t count = character_count(value);
  // Both limits are inclusive: with `most` at 5, five characters fit and six do not. The default
  // `least` of 0 can never report too_short.
  if (count < least) {
    return too_short;
  }
  if (count > most) {
    return too_long;
  }
  return std::nullopt;
}

std::string cleaned_business_number(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '-' && c != '.') {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace ostrel::service
