// Signing in and out: the login call over HTTPS (cookie, session, identical failures for unknown
// accounts and wrong passwords, the attempt limit, the origin check), sign-out, and the rules the
// form and the attempt counter follow.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "access/sessions.hpp"
#include "auth/attempt_throttle.hpp"
#include "auth/auth_routes.hpp"
#include "auth/sign_in_form.hpp"
#include "core/passwords.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Checks sign-in at two levels. The SignIn tests post to a running test service and look at
// status, body, headers and whether the session cookie works, while the later tests call the form
// helpers and the attempt counter directly. A typical flow logs in, cuts the cookie out of the
// reply and sends it to the session endpoint, where 200 means a live session and 401 an ended one.
// The counter tests pass in their own times, so a window of fifteen minutes passes without
// waiting.
constexpr const char* kPassword = "Scaffold-Tower-42";

// Gives each test a fresh service with one account, so failed attempts counted in one test do not
// reach another. The account is created through the service's storage, which is why `user` is
// declared after `server`.
class SignIn : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  User user = make_user("site.manager@example.com", kPassword);

  // Puts the account directly into storage, already verified and with onboarding completed. The
  // password is hashed first, as the record holds the hash and not the text.
  User make_user(const std::string& email, const std::string& password) {
    NewUser fresh;
    fresh.email = email;
    fresh.password_hash = *hash_password(password);
    fresh.first_name = "Sam";
    fresh.last_name = "Site";
    fresh.verified = true;
    fresh.onboarding_completed = true;
    return *server.storage().create_user(fresh);
  }

  httplib::Result login(const nlohmann::json& body, httplib::Headers headers = {}) {
    return server.client()->Post("/api/auth/login", headers, body.dump(), "application/json");
  }

  // Parsing with exceptions off turns a body that is not JSON into a discarded value. The
  // comparison in the test then fails instead of an exception ending it.
  static nlohmann::json body_of(const httplib::Result& result) {
    return nlohmann::json::parse(result->body, nullptr, false);
  }

  // The Cookie header that sends back the session a response set.
  static std::string cookie_from(const httplib::Result& result) {
    // Keeps the name and value and drops the attributes: "ostrel_session=abc; Path=/" becomes
    // "ostrel_session=abc".
    const std::string set_cookie = result->get_header_value("Set-Cookie");
    return set_cookie.substr(0, set_cookie.find(';'));
  }

  // Returns -1 when no response came, so a lost connection is not mistaken for an ended session.
  int session_status(const std::string& cookie) {
    auto result = server.client()->Get("/api/health/session", {{"Cookie", cookie}});
    return result ? result->status : -1;
  }
};

TEST_F(SignIn, StartsASessionThatSignsTheBrowserIn) {
  auto result = login({{"email", "  Site.Manager@EXAMPLE.com "},
                       {"password", kPassword},
                       {"returnTo", "/projects/7?tab=costs"}});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  EXPECT_EQ(body_of(result),
            (nlohmann::json{{"success", true}, {"redirectTo", "/projects/7?tab=costs"}}));

  const std::string set_cookie = result->get_header_value("Set-Cookie");
  EXPECT_EQ(set_cookie.rfind("ostrel_session=", 0), 0u) << set_cookie;
  // The leading semicolon and blank make sure the match is a cookie attribute and not part of the
  // value.
  for (const char* attribute : {"; HttpOnly", "; Secure", "; SameSite=Lax", "; Path=/"}) {
    EXPECT_NE(set_cookie.find(attribute), std::string::npos) << attribute;
  }
  EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");

  // Asks for the session with nothing but the returned cookie, which shows that the cookie alone
  // identifies the user.
  auto session = server.client()->Get("/api/health/session", {{"Cookie", cookie_from(result)}});
  ASSERT_TRUE(session);
  ASSERT_EQ(session->status, 200);
  EXPECT_EQ(body_of(session)["user"]["id"], user.id);
}

TEST_F(SignIn, WrongPasswordAndUnknownEmailAnswerAlike) {
  auto wrong = login({{"email", user.email}, {"password", "Scaffold-Tower-43"}});
  auto unknown = login({{"email", "nobody@example.com"}, {"password", kPassword}});
  // Goes through pointers because httplib results can be moved but not copied into a list.
  for (const auto* result : {&wrong, &unknown}) {
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->status, 400);
    EXPECT_EQ(body_of(*result)["error"], "Invalid email or password");
    EXPECT_FALSE((*result)->has_header("Set-Cookie"));
  }
  // The bodies must match byte for byte. A difference would tell the caller whether an address has
  // an account.
  EXPECT_EQ(wrong->body, unknown->body);
}

TEST_F(SignIn, InvalidFormsAnswerWithFieldErrors) {
  struct Case {
    nlohmann::json body;
    nlohmann::json errors;
  };
  // The expected errors are compared as a whole, so a field that is in order must not be listed. A
  // number as the e-mail counts as an invalid address, and an array as the body gives the same
  // errors as an empty object.
  const Case cases[] = {
      {nlohmann::json::object(),
       {{"email", {"Invalid email address"}}, {"password", {"Password is required"}}}},
      {{{"email", "not-an-address"}, {"password", kPassword}},
       {{"email", {"Invalid email address"}}}},
      {{{"email", 42}, {"password", kPassword}}, {{"email", {"Invalid email address"}}}},
      {{{"email", user.email}, {"password", ""}}, {{"password", {"Password is required"}}}},
      {nlohmann::json::array({user.email, kPassword}),
       {{"email", {"Invalid email address"}}, {"password", {"Password is required"}}}},
  };
  for (const Case& c : cases) {
    auto result = login(c.body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400) << c.body;
    const auto body = body_of(result);
    EXPECT_EQ(body["success"], false);
    EXPECT_EQ(body["form"]["errors"], c.errors) << c.body;
  }
}

TEST_F(SignIn, TooManyFailuresForOneEmailAreRefusedEvenWithTheRightPassword) {
  // The default limits are read from the type, so the loop uses up exactly the allowance even when
  // the numbers change.
  const ThrottleLimits limits;
  for (int attempt = 0; attempt < limits.per_email; ++attempt) {
    auto result = login({{"email", user.email}, {"password", "Wrong-Password-1"}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 400) << "attempt " << attempt;
  }
  // This attempt has the right password, so the 429 can only come from the counter.
  auto refused = login({{"email", user.email}, {"password", kPassword}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(body_of(refused)["error"], "Too many sign-in attempts. Please try again later.");
  EXPECT_FALSE(refused->has_header("Set-Cookie"));
  // The header has to hold a number of seconds greater than zero.
  EXPECT_GT(std::stoi(refused->get_header_value("Retry-After")), 0);

  // Another account from the same address is not locked out by someone else's failures.
  make_user("other@example.com", kPassword);
  auto other = login({{"email", "other@example.com"}, {"password", kPassword}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
}

TEST_F(SignIn, SignOutEndsTheSessionOnTheService) {
  auto signed_in = login({{"email", user.email}, {"password", kPassword}});
  ASSERT_TRUE(signed_in);
  ASSERT_EQ(signed_in->status, 200);
  const std::string cookie = cookie_from(signed_in);
  // Shows that the cookie works before sign-out. Without this, the 401 afterwards would prove
  // nothing.
  ASSERT_EQ(session_status(cookie), 200);

  auto signed_out =
      server.client()->Post("/api/auth/signout", {{"Cookie", cookie}}, "{}", "application/json");
  ASSERT_TRUE(signed_out);
  EXPECT_EQ(signed_out->status, 200);
  EXPECT_EQ(body_of(signed_out)["success"], true);
  // An empty value with Max-Age=0 makes the browser drop its cookie.
  EXPECT_EQ(signed_out->get_header_value("Set-Cookie").rfind("ostrel_session=; Max-Age=0", 0), 0u);
  // A copy of the token kept elsewhere no longer works either.
  EXPECT_EQ(session_status(cookie), 401);

  // Signing out without a session is also a success, so a client may repeat the call.
  auto again = server.client()->Post("/api/auth/signout", "", "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

TEST_F(SignIn, SigningInAgainEndsTheSessionTheBrowserHad) {
  auto first = login({{"email", user.email}, {"password", kPassword}});
  ASSERT_TRUE(first);
  const std::string first_cookie = cookie_from(first);
  // Sends the first cookie along with the new login. That is how the service learns which session
  // to end.
  auto second = login({{"email", user.email}, {"password", kPassword}}, {{"Cookie", first_cookie}});
  ASSERT_TRUE(second);
  ASSERT_EQ(second->status, 200);
  EXPECT_EQ(session_status(first_cookie), 401);
  EXPECT_EQ(session_status(cookie_from(second)), 200);
}

// The credentials are right in both logins, so the Origin header alone makes the difference. Other
// tests here log in without setting that header, and succeed.
TEST_F(SignIn, AForeignOriginIsRefusedBeforeAnyCheck) {
  auto foreign =
      login({{"email", user.email}, {"password", kPassword}}, {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Set-Cookie"));

  auto own = login({{"email", user.email}, {"password", kPassword}}, {{"Origin", server.origin()}});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
}

TEST(SignInForm, ReturnToKeepsOnlyPathsOfThisApplication) {
  // A path is kept if it starts with a single slash. Two slashes would name another host, and
  // browsers read a backslash as a slash and remove tabs and line breaks, so "/\t/evil.example"
  // would turn into "//evil.example". Values that are not strings also fall back to "/".
  const std::pair<nlohmann::json, std::string> cases[] = {
      {"/projects/7?tab=costs#top", "/projects/7?tab=costs#top"},
      {"/", "/"},
      {"//evil.example/path", "/"},
      {"/\\evil.example", "/"},
      {"/\t/evil.example", "/"},
      {"/a\nb", "/"},
      {"https://evil.example/", "/"},
      {"javascript:alert(1)", "/"},
      {"dashboard", "/"},
      {"", "/"},
      {42, "/"},
      {nullptr, "/"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(safe_return_path(given), expected) << given;
  }
}

TEST(SignInForm, EmailAddresses) {
  for (const char* valid : {"a@example.com", "first.last+site@sub.example.com.au", "o'neil@x.io"}) {
    EXPECT_TRUE(is_valid_email(valid)) << valid;
  }
  for (const char* invalid :
       {"", "plain", "@example.com", "a@", "a@b", "a@@example.com", "a b@example.com",
        "a@exa mple.com", ".a@example.com", "a..b@example.com", "a@-example.com", "a@example.c",
        "a@example.123", "<a>@example.com"}) {
    EXPECT_FALSE(is_valid_email(invalid)) << invalid;
  }
  // Blanks, tabs and line breaks are trimmed at both ends, and both halves of the address become
  // lower case.
  EXPECT_EQ(normalise_email(" \tSite.Manager@Example.COM \n"), "site.manager@example.com");
}

TEST(AttemptThrottle, CountsPerEmailAndPerAddressWithinTheWindow) {
  // Two attempts per e-mail and three per address within fifteen minutes. The limits differ so
  // that the test can tell which one refused.
  const ThrottleLimits limits{2, 3, std::chrono::minutes(15)};
  AttemptThrottle throttle(limits);
  const Instant start = Clock::now();

  EXPECT_TRUE(throttle.admit("a@x.io", "10.0.0.1", start).allowed);
  EXPECT_TRUE(throttle.admit("a@x.io", "10.0.0.1", start).allowed);
  const Admission refused = throttle.admit("a@x.io", "10.0.0.2", start + std::chrono::minutes(5));
  EXPECT_FALSE(refused.allowed);  // the e-mail's limit, from any address
  // The attempts made at `start` leave the window after 15 minutes. Asked 5 minutes in, the wait
  // is 15 - 5 = 10 minutes.
  EXPECT_EQ(refused.retry_after, std::chrono::minutes(10));

  // The address has one attempt left; a refused attempt was not counted against it.
  EXPECT_TRUE(throttle.admit("b@x.io", "10.0.0.1", start).allowed);
  EXPECT_FALSE(throttle.admit("c@x.io", "10.0.0.1", start).allowed);

  // Attempts age out of the window.
  EXPECT_TRUE(throttle.admit("a@x.io", "10.0.0.2", start + std::chrono::minutes(15)).allowed);
}

TEST(AttemptThrottle, SuccessForgivesTheEmailAndIsNotCountedForTheAddress) {
  AttemptThrottle throttle(ThrottleLimits{2, 2, std::chrono::minutes(15)});
  const Instant now = Clock::now();
  EXPECT_TRUE(throttle.admit("a@x.io", "10.0.0.1", now).allowed);
  EXPECT_TRUE(throttle.admit("a@x.io", "10.0.0.1", now).allowed);
  // Clears the count of the e-mail and takes one attempt off the address, which drops from 2 to 1.
  throttle.succeeded("a@x.io", "10.0.0.1");
  EXPECT_TRUE(throttle.admit("a@x.io", "10.0.0.1", now).allowed);
  // The attempt before this one brought the address back to 2, its limit. The e-mail stands at 1,
  // so it is the address that refuses here. Had the success wiped the address as well, this
  // attempt would be let in.
  EXPECT_FALSE(throttle.admit("a@x.io", "10.0.0.1", now).allowed);
}

}  // namespace
}  // namespace ostrel::service::testing
