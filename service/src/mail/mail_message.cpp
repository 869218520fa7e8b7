/*
 * Builds the text of an Internet message from a MailMessage. compose_message checks the sender,
 * the recipients and the subject before it writes any header, then lets text_part add either one
 * plain body or, when HTML is given, two alternatives between boundary lines. Bodies pass through
 * normalised_lines and quoted_printable and the subject through encode_header_text, so both come
 * out as ASCII whatever bytes went in.
 */
#include "mail/mail_message.hpp"

#include <sodium.h>

#include "core/random_ids.hpp"

namespace ostrel::service {

namespace {

// An empty text counts as printable, while a control character such as a tab does not, so a
// subject holding one is sent as encoded words.
bool is_ascii_printable(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      return false;
    }
  }
  return true;
}

// The length macro counts the closing NUL that libsodium writes: 39 bytes need 53 characters, and
// the resize leaves 52.
std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// RFC 2047 encoded words for a subject that is not plain ASCII, split between whole UTF-8
// characters so each word stays within 75 characters.
std::string encode_header_text(std::string_view text) {
  if (is_ascii_printable(text)) {
    return std::string(text);
  }
  // A multiple of 3, so a full chunk needs no padding. The word is then 10 + 52 + 2 = 64
  // characters, or 73 on the first line after "Subject: ".
  constexpr std::size_t kChunk = 39;  // 39 bytes -> 52 base64 characters
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + kChunk);
    while (end < text.size() && end > start &&
           (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
      --end;
    }
    // Each further word goes on a folded line. Readers drop the white space between neighbouring
    // encoded words, so the fold adds no space to the subject.
    if (!out.empty()) {
      out += "\r\n ";
    }
    out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

// Drops each CR and writes each LF as CRLF, so "a\nb" and "a\r\nb" give the same result and a CR
// in the output always has an LF after it. quoted_printable relies on that.
std::string normalised_lines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      continue;
    }
    if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The closing CRLF lets a boundary line that follows start at the beginning of a line, even when
// the body has no final line break.
std::string text_part(std::string_view content_type, std::string_view body) {
  return "Content-Type: " + std::string(content_type) +
         "; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
         quoted_printable(body) + "\r\n";
}

}  // namespace

bool is_plain_address(std::string_view address) {
  const auto at = address.find('@');
  if (address.empty() || address.size() > 254 || at == std::string_view::npos || at == 0 ||
      at + 1 >= address.size() || address.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  // The comma matters here because recipients are later joined with commas. Bytes from 0x7f up are
  // refused too, so an address with non-ASCII letters does not pass.
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f ||
        std::string_view("<>()[],;:\"\\").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string quoted_printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string lines = normalised_lines(text);
  std::string out;
  std::size_t line_length = 0;
  // Stopping at 75 leaves room for the "=" of a soft break as the 76th character. An escape
  // arrives as one piece and is never split: at length 74, "=3D" would make 77, so the break comes
  // first.
  auto emit = [&](std::string_view piece) {
    if (line_length + piece.size() > 75) {
      out += "=\r\n";  // soft line break
      line_length = 0;
    }
    out += piece;
    line_length += piece.size();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto byte = static_cast<unsigned char>(lines[i]);
    if (byte == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') {
      out += "\r\n";
      line_length = 0;
      ++i;
      continue;
    }
    // A space or tab at the end of a line is written as =20 or =09, because mail systems may strip
    // trailing white space.
    const bool line_end_follows =
        i + 1 == lines.size() || (lines[i + 1] == '\r' && i + 2 < lines.size());
    const bool literal = (byte >= 33 && byte <= 126 && byte != '=') ||
                         ((byte == ' ' || byte == '\t') && !line_end_follows);
    if (literal) {
      emit(std::string_view(&lines[i], 1));
    } else {
      const char encoded[3] = {'=', kHex[byte >> 4], kHex[byte & 0x0f]};
      emit(std::string_view(encoded, 3));
    }
  }
  return out;
}

Result<std::string> compose_message(const MailMessage& message, std::string_view message_id,
                                    Instant date) {
  if (!is_plain_address(message.from)) {
    return make_error("the sender is not a plain address");
  }
  if (message.to.empty()) {
    return make_error("the message has no recipient");
  }
  std::string recipients;
  for (const std::string& address : message.to) {
    if (!is_plain_address(address)) {
      return make_error("a recipient is not a plain address");
    }
    recipients += (recipients.empty() ? "" : ",\r\n ") + address;
  }
  if (message.subject.find_first_of("\r\n") != std::string::npos) {
    return make_error("the subject holds a line break");
  }

  std::string out;
  out += "From: " + message.from + "\r\n";
  out += "To: " + recipients + "\r\n";
  out += "Subject: " + encode_header_text(message.subject) + "\r\n";
  out += "Date: " + to_rfc5322(date) + "\r\n";
  out += "Message-ID: <" + std::string(message_id) + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  if (!message.html) {
    out += text_part("text/plain", message.text);
    return out;
  }
  // In quoted-printable output "=" is followed by a hex digit or a line break, so "=_" cannot
  // occur in either part and be taken for a boundary.
  const std::string boundary = "=_ostrel_" + random_id(24);
  out += "Content-Type: multipart/alternative;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
  // Plain text comes first because multipart/alternative lists its parts from the least to the
  // most preferred.
  out += "--" + boundary + "\r\n" + text_part("text/plain", message.text);
  out += "--" + boundary + "\r\n" + text_part("text/html", *message.html);
  out += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace ostrel::service
