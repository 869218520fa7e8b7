/*
 * Checks the two steps that decide what a page's request may become. parse_client_config turns the
 * page's JSON into a request spec, and follow_redirect derives the next spec from the current one,
 * a status and a location. Both are given the same scope and must refuse a URL outside it. The
 * parsing tests lay their changes over the plain GET from config(), while the redirect tests start
 * from the POST built by post_to().
 */
#include <gtest/gtest.h>

#include <ostrel/host/http_request.hpp>

namespace ostrel::host {
namespace {

using nlohmann::json;

// The tests below expect this scope to admit the files subdomain as well, but not plain http,
// another port or another domain.
const HttpScope kScope("https://api.ostrel.com");

// nlohmann's brace lists read pairs of strings as objects; the page sends lists of pairs.
json pairs(std::initializer_list<std::pair<std::string, std::string>> list) {
  // Built pair by pair: ["Accept", "x"] stays an array of two strings and does not turn into an
  // object member.
  json out = json::array();
  for (const auto& [name, value] : list) out.push_back(json::array({name, value}));
  return out;
}

json config(json overrides) {
  json base = {{"method", "GET"},
               {"url", "https://api.ostrel.com/api/layout"},
               {"headers", json::array()},
               {"data", nullptr},
               {"maxRedirections", nullptr},
               {"connectTimeout", nullptr},
               {"proxy", nullptr},
               {"danger", nullptr}};
  // update() replaces whole top-level values, so a "headers" override takes the place of the empty
  // list and is not merged into it. The nulls stand for options that the page left unset.
  base.update(overrides);
  return base;
}

TEST(ClientConfigTest, ReadsAWellFormedRequest) {
  auto spec = parse_client_config(
      config({{"method", "post"},
              {"url", "https://files.ostrel.com/upload?x=1"},
              {"headers", pairs({{"Content-Type", "application/json"}, {"X-Empty", ""}})},
              {"data", json::array({123, 125})},
              {"maxRedirections", 3},
              {"connectTimeout", 2500}}),
      kScope);
  ASSERT_TRUE(spec.ok()) << spec.error().message;
  // The page wrote the method in lower case; the spec holds it in capitals.
  EXPECT_EQ(spec->method, "POST");
  EXPECT_EQ(spec->url, "https://files.ostrel.com/upload?x=1");
  EXPECT_EQ(spec->headers, (HeaderList{{"Content-Type", "application/json"}, {"X-Empty", ""}}));
  // The byte values 123 and 125 are the characters { and }.
  EXPECT_EQ(spec->body, std::optional<std::string>("{}"));
  EXPECT_EQ(spec->max_redirections, 3u);
  EXPECT_EQ(spec->connect_timeout, std::chrono::milliseconds(2500));
}

TEST(ClientConfigTest, DefaultsAndIgnoredOptions) {
  auto spec = parse_client_config(
      config({{"proxy", {{"all", "http://elsewhere:3128"}}},
              {"danger", {{"acceptInvalidCerts", true}, {"acceptInvalidHostnames", true}}}}),
      kScope);
  ASSERT_TRUE(spec.ok()) << spec.error().message;
  // A null limit is treated like a missing one and gives the default, while a null timeout or body
  // stays unset.
  EXPECT_EQ(spec->max_redirections, kDefaultMaxRedirections);
  EXPECT_FALSE(spec->connect_timeout.has_value());
  EXPECT_FALSE(spec->body.has_value());
}

TEST(ClientConfigTest, DropsHeadersTheChannelOwns) {
  auto spec = parse_client_config(config({{"headers", pairs({{"Host", "evil.example"},
                                                             {"cookie", "sid=forged"},
                                                             {"Content-Length", "99"},
                                                             {"Proxy-Authorization", "x"},
                                                             {"Accept-Encoding", "br"},
                                                             {"Accept", "application/json"}})}}),
                                  kScope);
  ASSERT_TRUE(spec.ok()) << spec.error().message;
  // The other five are dropped silently and do not fail the request. Names match in any case, as
  // the lower-case "cookie" shows.
  EXPECT_EQ(spec->headers, (HeaderList{{"Accept", "application/json"}}));
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct RefusedCase {
  const char* name;
  json overrides;
  std::string error;
};

class ClientConfigRefusalTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(ClientConfigRefusalTest, Refuses) {
  auto spec = parse_client_config(config(GetParam().overrides), kScope);
  ASSERT_FALSE(spec.ok());
  // rfind with position 0 finds the text only at the very start, so this is a prefix test. A short
  // entry such as "invalid args" therefore also accepts a message that goes on to name the field.
  EXPECT_EQ(spec.error().message.rfind(GetParam().error, 0), 0u) << spec.error().message;
}

// Each entry changes only what it needs. "get_with_body" sets just the data and relies on the GET
// from config(), and 256 is the first number that no longer fits in a byte. A line break in a
// header value must be refused because it would start a new header.
INSTANTIATE_TEST_SUITE_P(
    Table, ClientConfigRefusalTest,
    testing::Values(
        RefusedCase{"plain_http",
                    {{"url", "http://api.ostrel.com/api/layout"}},
                    "url not allowed on the configured scope: http://api.ostrel.com/api/layout"},
        RefusedCase{"other_domain",
                    {{"url", "https://example.com/"}},
                    "url not allowed on the configured scope: https://example.com/"},
        RefusedCase{"header_injection",
                    {{"headers", pairs({{"X-A", "1\r\nX-Injected: 2"}})}},
                    "invalid value of header X-A"},
        RefusedCase{"bad_header_name", {{"headers", pairs({{"X A", "1"}})}}, "invalid header name"},
        RefusedCase{"bad_method", {{"method", "GET /x HTTP/1.1\r\n"}}, "invalid method"},
        RefusedCase{"connect", {{"method", "CONNECT"}}, "method not allowed"},
        RefusedCase{"byte_out_of_range",
                    {{"method", "POST"}, {"data", json::array({1, 256})}},
                    "invalid args"},
        RefusedCase{
            "negative_byte", {{"method", "POST"}, {"data", json::array({-1})}}, "invalid args"},
        RefusedCase{
            "get_with_body", {{"data", json::array({1})}}, "a GET request cannot have a body"},
        RefusedCase{"headers_not_pairs", {{"headers", {"Accept"}}}, "invalid args `headers`"},
        RefusedCase{"no_url", {{"url", nullptr}}, "invalid args `url`"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

HttpRequestSpec post_to(std::string url) {
  HttpRequestSpec spec;
  spec.method = "POST";
  spec.url = std::move(url);
  // One header describes the body and the other carries credentials, so each test can see which of
  // the two survives a redirect.
  spec.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
  spec.body = "{}";
  return spec;
}

TEST(RedirectTest, ResolvesRelativeLocationsAndKeepsThePostFor307) {
  // The location is resolved against /a/b: its directory is /a/, one step up is the root, and the
  // result is /c. The old query is not carried over.
  auto next = follow_redirect(post_to("https://api.ostrel.com/a/b?q=1"), 307, "../c", kScope);
  ASSERT_TRUE(next.ok()) << next.error().message;
  EXPECT_EQ(next->url, "https://api.ostrel.com/c");
  EXPECT_EQ(next->method, "POST");
  EXPECT_EQ(next->body, std::optional<std::string>("{}"));
  EXPECT_EQ(next->headers.size(), 2u);
}

TEST(RedirectTest, SeeOtherBecomesAGetWithoutTheBody) {
  auto next = follow_redirect(post_to("https://api.ostrel.com/a"), 303, "/done", kScope);
  ASSERT_TRUE(next.ok()) << next.error().message;
  EXPECT_EQ(next->method, "GET");
  EXPECT_FALSE(next->body.has_value());
  // Content-Type goes together with the body it described. Authorization stays because the origin
  // is the same.
  EXPECT_EQ(next->headers, (HeaderList{{"Authorization", "Bearer t"}}));
}

TEST(RedirectTest, LeavingTheOriginDropsAuthorization) {
  auto next = follow_redirect(post_to("https://api.ostrel.com/a"), 308,
                              "https://files.ostrel.com/b", kScope);
  ASSERT_TRUE(next.ok()) << next.error().message;
  // The target lies inside the scope but on another host, so the credentials go. A 308 keeps the
  // body, and so Content-Type stays.
  EXPECT_EQ(next->headers, (HeaderList{{"Content-Type", "application/json"}}));
}

TEST(RedirectTest, EveryTargetMustBeInsideTheScope) {
  // The second field is the address after resolving. It differs from the location only in the last
  // case, where a location without a scheme takes https from the current URL.
  const struct {
    const char* location;
    const char* refused;
  } cases[] = {
      {"https://evil.example/steal", "https://evil.example/steal"},
      {"http://api.ostrel.com/a", "http://api.ostrel.com/a"},
      {"https://api.ostrel.com:8443/a", "https://api.ostrel.com:8443/a"},
      {"//evil.example/x", "https://evil.example/x"},
  };
  for (const auto& c : cases) {
    auto next = follow_redirect(post_to("https://api.ostrel.com/a"), 302, c.location, kScope);
    ASSERT_FALSE(next.ok()) << c.location;
    EXPECT_EQ(next.error().message,
              std::string("url not allowed on the configured scope: ") + c.refused);
  }
  // A raw space makes the location invalid, and a 200 is no redirect even when a location comes
  // with it.
  EXPECT_FALSE(follow_redirect(post_to("https://api.ostrel.com/a"), 302, "/a b", kScope).ok());
  EXPECT_FALSE(follow_redirect(post_to("https://api.ostrel.com/a"), 200, "/a", kScope).ok());
}

}  // namespace
}  // namespace ostrel::host
