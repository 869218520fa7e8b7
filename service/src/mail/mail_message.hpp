#pragma once

// Internet messages (RFC 5322 with MIME): plain text, or text with an HTML alternative.

#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string text;
  std::optional<std::string> html;
};

// A bare address ("name@example.com"): one '@', no white space, no characters that could
// start another header or address.
bool is_plain_address(std::string_view address);

// The whole message with CRLF line ends. Refuses addresses that are not plain and subjects with
// line breaks, so nothing from outside can add a header.
Result<std::string> compose_message(const MailMessage& message, std::string_view message_id,
                                    Instant date);

// Quoted-printable (RFC 2045) with CRLF line ends and lines of at most 76 characters.
std::string quoted_printable(std::string_view text);

}  // namespace ostrel::service
