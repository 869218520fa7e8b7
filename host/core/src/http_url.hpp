#pragma once

// URLs as the HTTP library reads them. The scope check parses with the same library that later
// makes the request, so a URL cannot mean one host to the check and another to the fetch.

#include <string>
#include <string_view>

#include <ostrel/result.hpp>

namespace ostrel::host {

struct HttpUrl {
  std::string scheme;  // lower case
  // Lower case, one trailing dot removed; IPv6 addresses keep their brackets.
  std::string host;
  bool ip_host = false;
  int port = 0;  // the scheme's default when the URL names none
  std::string normalized;
};

// Refuses outright what no well-formed URL holds: control characters, spaces and backslashes
// (parsers disagree on what a backslash in the authority means), and hosts outside
// `a-z 0-9 . -` (internationalised names must come in their ASCII form).
Result<HttpUrl> parse_http_url(std::string_view text);

// `reference` (absolute, or relative as in a Location header) resolved against `base`.
Result<std::string> resolve_url(std::string_view base, std::string_view reference);

}  // namespace ostrel::host
