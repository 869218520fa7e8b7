#pragma once

// One request of the HTTP channel as the page describes it (`clientConfig`), checked and
// normalised before anything goes on the wire, and the next request a redirect asks for.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostrel/host/permissions.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::uint32_t kDefaultMaxRedirections = 20;

struct HttpRequestSpec {
  std::string method;  // the standard methods in upper case, others as given
  std::string url;     // normalised and inside the HTTP scope
  HeaderList headers;  // without the headers the channel owns (see parse_client_config)
  std::optional<std::string> body;
  std::uint32_t max_redirections = kDefaultMaxRedirections;
  std::optional<std::chrono::milliseconds> connect_timeout;
};

// Reads `{method, url, headers: [[name, value]...], data: [byte...] | null, maxRedirections,
// connectTimeout, proxy, danger}`.
//
// The URL must lie inside `scope` ("url not allowed on the configured scope: " + URL otherwise).
// Method and header names must be HTTP tokens and header values must not hold line breaks, so a
// page cannot splice its own lines into the request. Headers that belong to the connection or
// that the channel sets itself (Host, Content-Length, Transfer-Encoding, Connection, Cookie,
// Accept-Encoding, Expect, ...) are dropped: cookies come from the channel's own jar. `proxy` and
// `danger` are ignored: the page cannot route requests elsewhere or weaken TLS checks.
Result<HttpRequestSpec> parse_client_config(const nlohmann::json& client_config,
                                            const HttpScope& scope);

bool is_redirect_status(long status);

// The request a redirect response leads to: `location` resolved against the current URL and
// checked against `scope` like the first URL. 303 (and 301/302 after a POST) turn the request
// into a GET without a body and without the headers that described the body; leaving the origin
// drops Authorization.
Result<HttpRequestSpec> follow_redirect(const HttpRequestSpec& current, long status,
                                        std::string_view location, const HttpScope& scope);

}  // namespace ostrel::host
