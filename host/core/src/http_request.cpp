/*
 * Turns a client's JSON request description into a checked HttpRequestSpec, and derives the next
 * spec when a response redirects. parse_client_config reads one field at a time and returns at the
 * first error, so a spec comes out only when every field it reads has passed. Both entry points
 * send the target through the caller's HttpScope and keep the URL the scope hands back, not the
 * text that came in. follow_redirect edits a copy of the current spec; it neither counts hops nor
 * reads max_redirections, so the limit is up to its caller.
 */
#include <algorithm>
#include <array>
#include <cctype>

#include <ostrel/host/http_request.hpp>

#include "http_url.hpp"

namespace ostrel::host {
namespace {

using nlohmann::json;
using namespace std::string_view_literals;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// signed char holds for bytes above 0x7f.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// RFC 9110 token characters.
bool is_token(std::string_view text) {
  constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  // all_of is true for an empty range, so the emptiness test is what refuses an empty name or
  // method.
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || kExtra.find(c) != std::string_view::npos;
  });
}

// A CR or LF would end the header line early and let the rest of the value pass as a new header.
// An empty value is accepted.
bool is_header_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\r' || u == '\n' || u == 0;
  });
}

// Connection-level headers, and those the channel decides itself.
bool channel_owned(std::string_view lower_name) {
  constexpr std::array kOwned = {"host"sv,       "content-length"sv, "transfer-encoding"sv,
                                 "connection"sv, "keep-alive"sv,     "upgrade"sv,
                                 "te"sv,         "trailer"sv,        "expect"sv,
                                 "cookie"sv,     "cookie2"sv,        "accept-encoding"sv};
  // The comparison is exact, so callers must pass the name already in lower case.
  return std::find(kOwned.begin(), kOwned.end(), lower_name) != kOwned.end() ||
         lower_name.starts_with("proxy-");
}

// Method names are case-sensitive, so only the listed ones are raised: "get" becomes "GET", while
// "purge" stays as written.
std::string canonical_method(std::string_view method) {
  constexpr std::array kStandard = {"DELETE"sv, "GET"sv, "HEAD"sv, "OPTIONS"sv,
                                    "POST"sv,   "PUT"sv, "PATCH"sv};
  std::string upper(method);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return std::find(kStandard.begin(), kStandard.end(), upper) != kStandard.end()
             ? upper
             : std::string(method);
}

// Order and repeated names are kept, since some headers may occur more than once. A null value,
// which also stands for a missing key, gives an empty list.
Result<HeaderList> read_headers(const json& value) {
  HeaderList headers;
  if (value.is_null()) return headers;
  if (!value.is_array()) return make_error("invalid args `headers`: expected a list of pairs");
  for (const auto& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return make_error("invalid args `headers`: expected a list of [name, value] pairs");
    }
    const auto& name = pair[0].get_ref<const std::string&>();
    const auto& text = pair[1].get_ref<const std::string&>();
    if (!is_token(name)) return make_error("invalid header name: " + name);
    if (!is_header_value(text)) return make_error("invalid value of header " + name);
    // Dropped without an error, but only after both checks above, so a malformed value fails the
    // whole request even under a name that would be skipped.
    if (channel_owned(lower(name))) continue;
    headers.emplace_back(name, text);
  }
  return headers;
}

// Null means no body at all, while an empty list gives a body of zero length; parse_client_config
// relies on that difference.
Result<std::optional<std::string>> read_body(const json& value) {
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_array()) return make_error("invalid args `data`: expected a list of bytes");
  std::string body;
  body.reserve(value.size());
  for (const auto& byte : value) {
    // Unsigned JSON numbers too large for int64 turn negative in the conversion, so the test below
    // zero refuses them too.
    if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 ||
        byte.get<std::int64_t>() > 255) {
      return make_error("invalid args `data`: expected a list of bytes");
    }
    body.push_back(static_cast<char>(byte.get<std::int64_t>()));
  }
  return std::optional<std::string>(std::move(body));
}

Result<std::uint32_t> read_redirections(const json& value) {
  if (value.is_null()) return kDefaultMaxRedirections;
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0) {
    return make_error("invalid args `maxRedirections`: expected a count");
  }
  // The cap comes before the narrowing cast, so no bits are lost: 5000 becomes 100, and 0 stays 0.
  return static_cast<std::uint32_t>(std::min<std::int64_t>(value.get<std::int64_t>(), 100));
}

// An absent timeout stays an empty optional, distinct from an explicit 0.
Result<std::optional<std::chrono::milliseconds>> read_timeout(const json& value) {
  if (value.is_null()) return std::optional<std::chrono::milliseconds>();
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0) {
    return make_error("invalid args `connectTimeout`: expected milliseconds");
  }
  return std::optional<std::chrono::milliseconds>(
      std::chrono::milliseconds(value.get<std::int64_t>()));
}

// A URL that does not parse matches nothing, so the caller treats the hop as leaving the origin.
// Default ports are filled in by the parser, so an https URL naming port 443 equals one that names
// none.
bool same_origin(std::string_view a, std::string_view b) {
  auto first = parse_http_url(a);
  auto second = parse_http_url(b);
  return first && second && first->scheme == second->scheme && first->host == second->host &&
         first->port == second->port;
}

}  // namespace

Result<HttpRequestSpec> parse_client_config(const json& client_config, const HttpScope& scope) {
  if (!client_config.is_object()) {
    return make_error("invalid args `clientConfig`: expected an object");
  }
  // A missing key and an explicit null both come back as null, so the readers need a single test
  // for "not given".
  const auto field = [&](const char* key) {
    auto found = client_config.find(key);
    return found == client_config.end() ? json() : *found;
  };
  HttpRequestSpec spec;

  const json method = field("method");
  if (!method.is_null() && !method.is_string()) {
    return make_error("invalid args `method`: expected a string");
  }
  const std::string method_text = method.is_string() ? method.get<std::string>() : "GET";
  if (!is_token(method_text)) return make_error("invalid method: " + method_text);
  spec.method = canonical_method(method_text);
  // Browsers refuse these outright; the channel follows them.
  if (spec.method == "CONNECT" || spec.method == "TRACE" || spec.method == "TRACK") {
    return make_error("method not allowed: " + spec.method);
  }

  const json url = field("url");
  if (!url.is_string()) return make_error("invalid args `url`: expected a string");
  auto checked = scope.check(url.get<std::string>());
  if (!checked) return checked.error();
  spec.url = std::move(*checked);

  auto headers = read_headers(field("headers"));
  if (!headers) return headers.error();
  spec.headers = std::move(*headers);

  auto body = read_body(field("data"));
  if (!body) return body.error();
  spec.body = std::move(*body);
  // Needs both the final method and the body, hence its place here. It tests presence and not
  // length, so a GET with an empty `data` list is refused too.
  if (spec.body && (spec.method == "GET" || spec.method == "HEAD")) {
    return make_error("a " + spec.method + " request cannot have a body");
  }

  auto redirections = read_redirections(field("maxRedirections"));
  if (!redirections) return redirections.error();
  spec.max_redirections = *redirections;

  auto timeout = read_timeout(field("connectTimeout"));
  if (!timeout) return timeout.error();
  spec.connect_timeout = *timeout;
  return spec;
}

// Other 3xx codes, such as 304, carry no target to follow and are left out.
bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<HttpRequestSpec> follow_redirect(const HttpRequestSpec& current, long status,
                                        std::string_view location, const HttpScope& scope) {
  if (!is_redirect_status(status)) return make_error("not a redirect");
  // A relative Location is completed from the current URL first, because the scope can only judge
  // a full target. The scope is asked again on each hop, since an allowed host may point to one
  // that is not.
  auto resolved = resolve_url(current.url, location);
  if (!resolved) return resolved.error();
  // The scope's own error names the refused target.
  auto checked = scope.check(*resolved);
  if (!checked) return checked.error();

  HttpRequestSpec next = current;
  next.url = std::move(*checked);
  // 303 turns anything but GET and HEAD into GET; 301 and 302 do so only for POST; 307 and 308
  // keep method and body. A PUT answered with 302 stays a PUT, but with 303 it becomes a GET.
  const bool to_get = (status == 303 && current.method != "GET" && current.method != "HEAD") ||
                      ((status == 301 || status == 302) && current.method == "POST");
  if (to_get) {
    next.method = "GET";
    next.body.reset();
    // These headers describe the body just removed and would be false on a request without one.
    std::erase_if(next.headers, [](const auto& header) {
      const std::string name = lower(header.first);
      return name == "content-type" || name == "content-encoding" || name == "content-language" ||
             name == "content-location";
    });
  }
  // Credentials meant for one origin must not reach another. A later hop built from the returned
  // spec does not get the header back, even if it returns to the first origin.
  if (!same_origin(current.url, next.url)) {
    std::erase_if(next.headers,
                  [](const auto& header) { return lower(header.first) == "authorization"; });
  }
  return next;
}

}  // namespace ostrel::host
