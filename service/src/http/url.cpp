/*
 * Decodes and encodes URL text. Both parsers split at their separators first and decode each piece
 * afterwards, so an encoded separator stays data inside its piece. One malformed escape makes the
 * whole parse return nothing, not a partial result.
 */
#include "http/url.hpp"

namespace ostrel::service {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must exist: "%4" fails with 2 >= 2, while "%41" passes with 2 < 3.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // For "%2F" this is 2 * 16 + 15 = 47, a slash. Output is not decoded again, so "%252F" gives
    // "%2F".
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::optional<std::vector<std::string>> decoded_path_segments(std::string_view raw_path) {
  if (raw_path.empty() || raw_path.front() != '/') {
    return std::nullopt;
  }
  std::vector<std::string> segments;
  std::string_view rest = raw_path.substr(1);
  // "/" gives an empty list, while "/a/" gives "a" and an empty last segment.
  if (rest.empty()) {
    return segments;
  }
  for (;;) {
    const auto slash = rest.find('/');
    auto decoded = percent_decode(rest.substr(0, slash));
    if (!decoded) {
      return std::nullopt;
    }
    segments.push_back(std::move(*decoded));
    if (slash == std::string_view::npos) {
      return segments;
    }
    rest = rest.substr(slash + 1);
  }
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // A signed char of 0x80 or above would be negative and make the shift below index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0f]);
    }
  }
  return out;
}

std::optional<std::multimap<std::string, std::string, std::less<>>> parse_form_fields(
    std::string_view body) {
  std::multimap<std::string, std::string, std::less<>> fields;
  auto decode = [](std::string_view text) {
    std::string spaced(text);
    // Plus signs are replaced before decoding so that an encoded one survives: "a+b%2Bc" becomes
    // "a b+c".
    for (char& c : spaced) {
      if (c == '+') {
        c = ' ';
      }
    }
    return percent_decode(spaced);
  };
  while (!body.empty()) {
    const auto end = body.find('&');
    const std::string_view pair = body.substr(0, end);
    // Advancing before the empty check lets "a=1&&b=2" skip the gap without looping forever.
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (pair.empty()) {
      continue;
    }
    // Only the first equals sign splits: "a=b=c" gives "a" the value "b=c", and a bare "flag" gets
    // an empty value.
    const auto equals = pair.find('=');
    auto name = decode(pair.substr(0, equals));
    auto value =
        decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    if (!name || !value) {
      return std::nullopt;
    }
    fields.emplace(std::move(*name), std::move(*value));
  }
  return fields;
}

std::string with_query_parameter(std::string_view path, std::string_view name,
                                 std::string_view value) {
  // The parameter has to go before the fragment, or it would become part of it.
  const auto hash = path.find('#');
  const std::string_view before = path.substr(0, hash);
  const std::string_view fragment =
      hash == std::string_view::npos ? std::string_view() : path.substr(hash);
  // "/a" takes '?', "/a?x=1" takes '&', and "/a?" needs no joint.
  const char joint = before.find('?') == std::string_view::npos       ? '?'
                     : (before.back() == '?' || before.back() == '&') ? '\0'
                                                                      : '&';
  std::string out(before);
  if (joint != '\0') {
    out.push_back(joint);
  }
  out += percent_encode(name) + "=" + percent_encode(value);
  out += fragment;
  return out;
}

}  // namespace ostrel::service
