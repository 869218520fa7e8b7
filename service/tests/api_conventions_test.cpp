// The request convention over real HTTPS: envelopes and status codes, body limits, the session
// cookie, and the Origin and CORS rules.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/accounts.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Checks what the service promises for its API calls in general, by sending raw requests to test
// and health routes and looking at status, headers and body. The fixture holds one signed-in
// account, and signed_in() adds its cookie to whatever headers a test needs; calls without it show
// what happens with no session. Bodies are read through body_of(), which turns invalid JSON into a
// discarded value instead of throwing, but needs a result that did arrive, so tests assert the
// result first. Tables cover the cases that differ only in input and expected status.
nlohmann::json body_of(const httplib::Result& result) {
  return nlohmann::json::parse(result->body, nullptr, false);
}

class ApiConventions : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");

  // Takes the headers by value, so the caller's set is not changed and a braced list can be
  // passed.
  httplib::Headers signed_in(httplib::Headers extra = {}) const {
    extra.emplace("Cookie", alice.cookie());
    return extra;
  }
};

TEST_F(ApiConventions, FailuresCarryTheEnvelopeWithTheRightStatus) {
  struct Case {
    const char* method;
    const char* path;
    bool with_session;
    int status;
    const char* message;
  };
  // Apart from the 401 case, the calls are signed in, so a missing session cannot be the reason
  // for the failure. A trailing slash makes a different, unknown path, while a known path with the
  // wrong method is a 405 and not a 404.
  const Case cases[] = {
      {"GET", "/api/nope", true, 404, "Not found"},
      {"GET", "/api/health/", true, 404, "Not found"},
      {"DELETE", "/api/health", true, 405, "Method not allowed"},
      {"GET", "/api/health/session", false, 401, "Not signed in"},
      {"GET", "/api/bad%zzescape", true, 400, "Invalid path"},
  };
  auto client = server.client();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    if (c.with_session) {
      request.headers = signed_in();
    }
    auto result = client->send(request);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    const auto body = body_of(result);
    // The defaults here and below are the opposite of what is expected, so a missing field fails
    // the check too.
    EXPECT_EQ(body.value("success", true), false);
    EXPECT_EQ(body.value("message", ""), c.message);
    EXPECT_EQ(body.value("error", ""), c.message);
  }
}

TEST_F(ApiConventions, SignedInRequestGetsItsUser) {
  auto result = server.client()->Get("/api/health/session", signed_in());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  const auto body = body_of(result);
  EXPECT_EQ(body["success"], true);
  EXPECT_EQ(body["user"]["email"], "alice@example.com");
  EXPECT_EQ(body["user"]["organisationId"], alice.organisation.id);
}

TEST_F(ApiConventions, UnknownExpiredOrEndedSessionsAreNotSignedIn) {
  auto client = server.client();
  // The invented token has the 43 characters of a real one, so it is refused for being unknown and
  // not for its length.
  const std::string forged = std::string(kSessionCookieName) + "=" + std::string(43, 'A');
  EXPECT_EQ(client->Get("/api/health/session", {{"Cookie", forged}})->status, 401);

  ASSERT_TRUE(server.sessions().end(alice.session_token));
  EXPECT_EQ(client->Get("/api/health/session", signed_in())->status, 401);

  // A lifetime of minus one second makes sessions that have already expired when they start, so
  // the test need not wait. It uses the server's own storage, which is where the service will look
  // the token up.
  Sessions short_lived(server.storage(), std::chrono::seconds(-1));
  auto expired = short_lived.start(alice.user.id);
  ASSERT_TRUE(expired);
  const std::string cookie = std::string(kSessionCookieName) + "=" + expired->token;
  EXPECT_EQ(client->Get("/api/health/session", {{"Cookie", cookie}})->status, 401);
}

TEST_F(ApiConventions, JsonBodyIsParsedOnceAndInvalidJsonIsRefused) {
  auto client = server.client();
  auto echoed = client->Post("/api/test/echo", signed_in(), R"({"a":[1,2]})", "application/json");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->status, 200);
  EXPECT_EQ(body_of(echoed)["received"], nlohmann::json::parse(R"({"a":[1,2]})"));

  // Cut off, a missing value, plain text and a trailing comma: none may reach the handler.
  for (const char* invalid : {"{", "{\"a\":}", "not json", "[1,]"}) {
    SCOPED_TRACE(invalid);
    auto result = client->Post("/api/test/echo", signed_in(), invalid, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(body_of(result)["message"], "Invalid JSON body");
  }
}

TEST_F(ApiConventions, BodiesOverTheJsonLimitAre413AndTheServiceStaysUsable) {
  // A valid JSON string of 1,048,578 bytes, 1 MiB plus the two quotes, so size is the only reason
  // to refuse it.
  const std::string big = "\"" + std::string(1024 * 1024, 'x') + "\"";
  {
    auto result = server.client()->Post("/api/test/echo", signed_in(), big, "application/json");
    // The refusal must reach the client as a proper response, not as a connection that breaks
    // during the upload.
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 413);
    EXPECT_EQ(body_of(result)["message"], "Request body too large");
  }
  {
    // Chunked, so no length is declared up front: the limit applies while reading.
    std::size_t sent = 0;
    auto result = server.client()->Post(
        "/api/test/echo", signed_in(),
        [&](std::size_t, httplib::DataSink& sink) {
          if (sent < big.size()) {
            // Sends 64 KiB at a time: 16 full pieces, then the last 2 bytes.
            const std::size_t n = std::min<std::size_t>(64 * 1024, big.size() - sent);
            sink.write(big.data() + sent, n);
            sent += n;
          } else {
            // Ends the chunked body. Until this is called, the client keeps asking for more data.
            sink.done();
          }
          return true;
        },
        "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 413);
  }
  // A new client still gets an answer after both refusals.
  EXPECT_EQ(server.client()->Get("/api/health")->status, 200);
}

TEST_F(ApiConventions, HandlerFailureIsA500WithAGenericTextAndTheDetailOnlyInTheLog) {
  auto result = server.client()->Get("/api/test/fail");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 500);
  // The client must not see the text of the failure, while the log has to keep it, or the cause
  // could not be found.
  EXPECT_EQ(result->body.find("secret detail"), std::string::npos);
  EXPECT_EQ(body_of(result)["success"], false);
  EXPECT_NE(server.log_text().find("secret detail 42"), std::string::npos);
}

// The cookie's attributes are checked where sessions start (sign_in_test, account_flows_test).
TEST_F(ApiConventions, TheSessionCookieIsFoundAmongOtherCookies) {
  auto client = server.client();
  EXPECT_EQ(alice.session_token.size(), 43u);  // 256 random bits, base64url
  // The session cookie comes last, first, and in the middle without a space after the semicolon,
  // so the lookup may depend neither on position nor on spacing.
  for (const std::string& header : {"other=1; " + alice.cookie(), alice.cookie() + "; other=1",
                                    "a=b;" + alice.cookie() + ";"}) {
    auto me = client->Get("/api/health/session", {{"Cookie", header}});
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200) << header;
  }
}

TEST_F(ApiConventions, StateChangingCallsFromAForeignOriginAreRefused) {
  auto client = server.client();
  const std::string json = R"({"x":1})";
  struct Case {
    std::optional<std::string> origin;
    int status;
  };
  // Name and loopback address both count as the service's own origin, but only with https: the
  // right port with http is refused. The text "null" is what browsers send for an origin they will
  // not name, and it is not the same as sending no Origin.
  const Case cases[] = {
      {std::nullopt, 200},  // the desktop host's own channel sends no Origin
      {server.origin(), 200},
      {"https://127.0.0.1:" + std::to_string(server.port()), 200},
      {"https://evil.example", 403},
      {"http://localhost:" + std::to_string(server.port()), 403},
      {"null", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin.value_or("(none)"));
    httplib::Headers headers = signed_in();
    if (c.origin) {
      headers.emplace("Origin", *c.origin);
    }
    auto result = client->Post("/api/test/echo", headers, json, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(body_of(result)["message"], "Cross-origin request refused");
      // Without this header, a browser also keeps the refusal's text from the foreign page.
      EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin"));
    }
  }
  // Without the session cookie a call without Origin is still refused.
  EXPECT_EQ(client->Post("/api/test/echo", json, "application/json")->status, 401);
}

TEST_F(ApiConventions, CorsHeadersOnlyForTheServicesOwnOrigins) {
  auto client = server.client();
  // Sent without a cookie, as browsers do for a preflight, so it has to be answered before any
  // check for a session.
  httplib::Headers preflight = {{"Origin", server.origin()},
                                {"Access-Control-Request-Method", "POST"},
                                {"Access-Control-Request-Headers", "content-type"}};
  auto allowed = client->Options("/api/test/echo", preflight);
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 204);
  // The exact origin is expected, not a wildcard, because browsers reject a wildcard when
  // credentials are allowed.
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), server.origin());
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Credentials"), "true");
  EXPECT_NE(allowed->get_header_value("Access-Control-Allow-Methods").find("POST"),
            std::string::npos);

  auto foreign = client->Options("/api/test/echo", {{"Origin", "https://evil.example"},
                                                    {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));

  // For a foreign read only the missing header is checked, not the status: without it, the browser
  // does not let the page see the response.
  auto read_foreign =
      client->Get("/api/health/session", signed_in({{"Origin", "https://evil.example"}}));
  ASSERT_TRUE(read_foreign);
  EXPECT_FALSE(read_foreign->has_header("Access-Control-Allow-Origin"));
  auto read_own = client->Get("/api/health/session", signed_in({{"Origin", server.origin()}}));
  ASSERT_TRUE(read_own);
  EXPECT_EQ(read_own->get_header_value("Access-Control-Allow-Origin"), server.origin());
}

}  // namespace
}  // namespace ostrel::service::testing
