/*
 * Splits and resolves URLs through libcurl's URL API, with stricter checks around it.
 * parse_http_url screens the raw text, lets libcurl take it apart, then brings scheme and host
 * into one form so that callers can compare them as plain strings. resolve_url returns libcurl's
 * text without those host checks, so its result still has to go through the parser before anything
 * relies on its host.
 */
#include "http_url.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

namespace ostrel::host {
namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Strings handed out by curl_url_get belong to the caller and must be released with curl_free, not
// delete.
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

Result<std::string> get_part(CURLU* url, CURLUPart part, unsigned int flags) {
  char* raw = nullptr;
  const CURLUcode code = curl_url_get(url, part, &raw, flags);
  // Ownership is taken before the result is tested, so the string is released on each path; a null
  // pointer is fine here.
  CurlString owned(raw);
  if (code != CURLUE_OK || !owned) {
    return make_error(std::string("url part missing: ") + curl_url_strerror(code));
  }
  return std::string(owned.get());
}

// Upper case is missing on purpose: the host is lowered before this test runs.
bool is_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

Result<HttpUrl> parse_http_url(std::string_view text) {
  // The test also catches NUL, which would otherwise cut the text short at c_str() below, so that
  // only part of it was parsed. Bytes from 0x80 up pass here.
  const bool unsafe = std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == '\\';
  });
  if (text.empty() || unsafe) {
    return make_error("malformed url");
  }
  CurlUrlPtr url(curl_url());
  if (!url) {
    return make_error("out of memory");
  }
  const std::string copy(text);
  if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0);
      code != CURLUE_OK) {
    return make_error(std::string("malformed url: ") + curl_url_strerror(code));
  }

  HttpUrl parsed;
  auto scheme = get_part(url.get(), CURLUPART_SCHEME, 0);
  auto host = get_part(url.get(), CURLUPART_HOST, 0);
  // Without this flag libcurl reports an error for a URL that names no port; with it, https yields
  // 443.
  auto port = get_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto normalized = get_part(url.get(), CURLUPART_URL, 0);
  if (!scheme || !host || !port || !normalized) {
    return make_error("malformed url");
  }
  parsed.scheme = std::move(scheme.value());
  std::transform(parsed.scheme.begin(), parsed.scheme.end(), parsed.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // This is libcurl's own text; the changes made to the host below do not reach it.
  parsed.normalized = std::move(normalized.value());

  std::string h = host.value();
  // A bracketed IPv6 address contains colons and would fail the character test, so it skips that
  // branch.
  if (!h.empty() && h.front() == '[') {
    parsed.ip_host = true;
  } else {
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) {
      return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    });
    // "a.b." and "a.b" name the same host and must compare equal. A lone dot becomes empty here
    // and is refused next.
    if (h.ends_with('.')) {
      h.pop_back();
    }
    if (h.empty() || !std::all_of(h.begin(), h.end(), is_host_char) || h.starts_with('.') ||
        h.find("..") != std::string::npos) {
      return make_error("malformed url host");
    }
    in_addr v4{};
    // Runs after the dot is removed, so an IPv4 address written with a final dot still counts as
    // one.
    parsed.ip_host = inet_pton(AF_INET, h.c_str(), &v4) == 1;
  }
  parsed.host = std::move(h);

  const std::string& p = port.value();
  const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), parsed.port);
  // Requiring the end of the text refuses a number followed by anything else.
  if (ec != std::errc() || end != p.data() + p.size()) {
    return make_error("malformed url port");
  }
  return parsed;
}

Result<std::string> resolve_url(std::string_view base, std::string_view reference) {
  const bool unsafe = std::any_of(reference.begin(), reference.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == '\\';
  });
  if (reference.empty() || unsafe) {
    return make_error("malformed redirect location");
  }
  CurlUrlPtr url(curl_url());
  if (!url) {
    return make_error("out of memory");
  }
  const std::string base_copy(base);
  const std::string reference_copy(reference);
  // The base must be set first: libcurl resolves a relative URL against what the handle already
  // holds, while an absolute one replaces it.
  if (curl_url_set(url.get(), CURLUPART_URL, base_copy.c_str(), 0) != CURLUE_OK) {
    return make_error("malformed url");
  }
  if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, reference_copy.c_str(), 0);
      code != CURLUE_OK) {
    return make_error(std::string("malformed redirect location: ") + curl_url_strerror(code));
  }
  return get_part(url.get(), CURLUPART_URL, 0);
}

}  // namespace ostrel::host
