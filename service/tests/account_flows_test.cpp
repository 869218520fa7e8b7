// Accounts over HTTPS: sign-up with the code read from the outbox, verification and its
// failures, sign-in of an unverified account, taken addresses, password reset and the limits on
// mail and code checks.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "core/passwords.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Drives the account calls through an HTTPS client and reads what the service mailed from its
// storage, so a test can go from sign-up to a session without a mail server. The fixture's helpers
// send one form each; codes come out of the newest mail to an address, and existing_user() writes
// an account directly when the sign-up path is not under test. Sessions are carried by hand: a
// test takes the cookie from one reply and passes it to the next call. The limits test stands
// outside the fixture because each of its cases needs a service with fresh counters.
constexpr const char* kPassword = "Scaffold-Tower-42";
constexpr const char* kInvalidCode = "Invalid or expired verification code";

class AccountFlows : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};

  ApiReply sign_up(const std::string& email, const std::string& password = kPassword) {
    return api.post("/api/auth/signup",
                    {{"email", email}, {"password", password}, {"returnTo", "/projects"}});
  }
  // The code is a JSON value, not a string, so that tests can also send a number or null.
  ApiReply verify(const std::string& email, const nlohmann::json& code) {
    return api.post("/api/auth/verify-email", {{"email", email}, {"token", code}});
  }
  ApiReply login(const std::string& email, const std::string& password = kPassword) {
    return api.post("/api/auth/login", {{"email", email}, {"password", password}});
  }
  // Takes the last mail as the newest, so it relies on mail_to() listing them oldest first. With
  // no mail it returns an empty string.
  std::string latest_code(const std::string& email) {
    const auto mails = mail_to(server.storage(), email);
    return mails.empty() ? std::string() : code_in(mails.back().text);
  }
  // Goes straight to storage, so no verification mail is sent and mail counts in the tests start
  // at zero. The results are dereferenced unchecked: the address must not be in use yet.
  User existing_user(const std::string& email, bool verified) {
    NewUser fresh;
    fresh.email = email;
    fresh.password_hash = *hash_password(kPassword);
    fresh.verified = verified;
    fresh.onboarding_completed = true;
    return *server.storage().create_user(fresh);
  }
  // Only for replies that carry form errors for the token; the lookup on a const JSON value needs
  // each key to exist.
  static nlohmann::json token_errors(const ApiReply& reply) {
    return reply.body["form"]["errors"]["token"];
  }
};

TEST_F(AccountFlows, SignUpThenTheMailedCodeStartsTheSession) {
  const std::string email = "new.user@example.com";
  // Spaces and capitals are sent on purpose. The redirect and the outbox lookup below use the
  // trimmed, lower-case address, so the service must normalise it before storing and mailing.
  const ApiReply signed_up = sign_up("  New.User@Example.com ");
  ASSERT_EQ(signed_up.status, 200) << signed_up.text;
  EXPECT_EQ(signed_up.body,
            (nlohmann::json{{"success", true},
                            {"redirectTo", "/auth/verify-email?email=new.user%40example.com"}}));
  // A password alone proves nothing about the address, so no session may start before the code is
  // checked.
  EXPECT_TRUE(signed_up.header("Set-Cookie").empty());
  EXPECT_EQ(signed_up.header("Cache-Control"), "no-store");

  const auto mails = mail_to(server.storage(), email);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].subject, "Your Ostrel verification code");
  const std::string first_code = code_in(mails[0].text);
  ASSERT_EQ(first_code.size(), 6u) << mails[0].text;

  // The right password of an unverified account starts no session: it sends a new code.
  const ApiReply early = login(email);
  ASSERT_EQ(early.status, 200) << early.text;
  EXPECT_EQ(early.body["redirectTo"], "/auth/verify-email?email=new.user%40example.com");
  EXPECT_TRUE(early.header("Set-Cookie").empty());
  ASSERT_EQ(mail_to(server.storage(), email).size(), 2u);
  const std::string code = latest_code(email);

  // A new code replaces the one before.
  if (code != first_code) {
    // Left out if both codes happen to be equal, since this call would then succeed and use up the
    // code needed below. Otherwise it costs one wrong try, which is under the five that kill a
    // code.
    EXPECT_EQ(token_errors(verify(email, first_code)), nlohmann::json::array({kInvalidCode}));
  }
  const ApiReply verified = verify(email, code);
  ASSERT_EQ(verified.status, 200) << verified.text;
  EXPECT_EQ(verified.body["redirectTo"], "/onboarding");
  const std::string set_cookie = verified.header("Set-Cookie");
  // The leading separator makes each search match a cookie attribute and not part of the cookie's
  // value.
  for (const char* attribute : {"; HttpOnly", "; Secure", "; SameSite=Lax", "; Path=/"}) {
    EXPECT_NE(set_cookie.find(attribute), std::string::npos) << attribute;
  }

  // The client does not keep the cookie from the verify reply: without passing it, the call is
  // still unauthenticated.
  EXPECT_EQ(api.get("/api/layout").status, 401);
  const ApiReply layout = api.get("/api/layout", verified.session_cookie());
  ASSERT_EQ(layout.status, 200) << layout.text;
  EXPECT_EQ(layout.body["user"]["email"], email);
  EXPECT_EQ(layout.body["user"]["verified"], true);
  EXPECT_EQ(layout.body["id"], layout.body["user"]["id"]);

  // Used once; signing in now starts a session and leads to the first-run wizard.
  EXPECT_EQ(token_errors(verify(email, code)), nlohmann::json::array({kInvalidCode}));
  const ApiReply later = login(email);
  ASSERT_EQ(later.status, 200);
  EXPECT_EQ(later.body["redirectTo"], "/onboarding");
  EXPECT_FALSE(later.session_cookie().empty());
}

TEST_F(AccountFlows, WrongExpiredMalformedAndUnknownCodesAreRefused) {
  const std::string email = "coder@example.com";
  ASSERT_EQ(sign_up(email).status, 200);
  const std::string code = latest_code(email);
  // Picks a well-formed code that is sure to differ from the real one: 000000, or 000001 if the
  // real code is 000000.
  const std::string wrong = code == "000000" ? "000001" : "000000";

  // Too short, too long, a letter inside, empty, a number and null. The number 123456 has six
  // digits but is refused, because the code must arrive as a JSON string.
  for (const nlohmann::json& malformed :
       {nlohmann::json("12345"), nlohmann::json("1234567"), nlohmann::json("12a456"),
        nlohmann::json(""), nlohmann::json(123456), nlohmann::json(nullptr)}) {
    const ApiReply reply = verify(email, malformed);
    EXPECT_EQ(reply.status, 400) << malformed;
    EXPECT_EQ(token_errors(reply), nlohmann::json::array({"Verification code must be 6 digits"}))
        << malformed;
  }
  // A wrong code, an address without an account and a text that is no address all get the same
  // answer, so the reply does not tell whether an account exists.
  for (const auto& [who, tried] : {std::pair<std::string, std::string>{email, wrong},
                                   {"nobody@example.com", code},
                                   {"not an address", code}}) {
    const ApiReply reply = verify(who, tried);
    EXPECT_EQ(reply.status, 400) << who;
    EXPECT_EQ(token_errors(reply), nlohmann::json::array({kInvalidCode})) << who;
  }

  // Moves the expiry into the past instead of waiting for it. The code itself is the right one, so
  // only its age can cause the refusal.
  run_sql(server.database_path(),
          "UPDATE verification_codes SET expires_at = '2000-01-01T00:00:00.000Z'");
  EXPECT_EQ(token_errors(verify(email, code)), nlohmann::json::array({kInvalidCode}));
}

TEST_F(AccountFlows, FiveWrongTriesKillTheCode) {
  const std::string email = "guesser@example.com";
  ASSERT_EQ(sign_up(email).status, 200);
  const std::string code = latest_code(email);
  const std::string wrong = code == "999999" ? "999998" : "999999";
  for (int attempt = 0; attempt < 5; ++attempt) {
    ASSERT_EQ(verify(email, wrong).status, 400);
  }
  // Even the right code is refused now. The whole test makes seven code checks (five wrong, this
  // one and the last), which stays below the 20 per address that the limits test allows, so the
  // refusal is not a rate limit.
  const ApiReply right_too_late = verify(email, code);
  EXPECT_EQ(right_too_late.status, 400);
  EXPECT_TRUE(right_too_late.header("Set-Cookie").empty());

  // A fresh code starts a fresh allowance.
  ASSERT_EQ(api.post("/api/auth/send-otp", {{"email", email}}).status, 200);
  EXPECT_EQ(verify(email, latest_code(email)).status, 200);
}

TEST_F(AccountFlows, ATakenAddressAnswersLikeANewOneAndGetsNoCode) {
  existing_user("taken@example.com", true);
  const ApiReply taken = sign_up("taken@example.com", "Other-Password-7");
  const ApiReply fresh = sign_up("fresh@example.com", "Other-Password-7");
  ASSERT_EQ(taken.status, 200);
  // Both replies must look alike, apart from the address in the redirect, or sign-up would reveal
  // who has an account.
  EXPECT_EQ(taken.body["success"], fresh.body["success"]);
  EXPECT_EQ(taken.body["redirectTo"], "/auth/verify-email?email=taken%40example.com");

  const auto mails = mail_to(server.storage(), "taken@example.com");
  ASSERT_EQ(mails.size(), 1u);
  // The holder of the address is still told by mail, but with another subject and no code;
  // code_in() gives an empty string when it finds none.
  EXPECT_NE(mails[0].subject, "Your Ostrel verification code");
  EXPECT_EQ(code_in(mails[0].text), "");
  // The account is untouched: its own password still signs in, the tried one does not.
  EXPECT_EQ(login("taken@example.com").status, 200);
  // The password typed at sign-up must not have replaced the stored one.
  EXPECT_EQ(login("taken@example.com", "Other-Password-7").status, 400);
}

TEST_F(AccountFlows, SignUpFormsAreCheckedOnTheService) {
  // Each pair is a body and the complete errors object expected for it, so a field without a
  // problem must be absent. The password "short1!" has 7 characters, one too few. The empty object
  // shows that missing fields are reported like invalid ones, and both in one reply.
  const std::pair<nlohmann::json, nlohmann::json> cases[] = {
      {{{"email", "no-at-sign"}, {"password", kPassword}}, {{"email", {"Invalid email address"}}}},
      {{{"email", "a@example.com"}, {"password", "short1!"}},
       {{"password", {"Password must be at least 8 characters"}}}},
      {{{"email", "a@example.com"}, {"password", "Lowercase1only"}},
       {{"password", {"Password must contain at least one special character"}}}},
      {nlohmann::json::object(),
       {{"email", {"Invalid email address"}},
        {"password", {"Password must be at least 8 characters"}}}},
  };
  for (const auto& [body, errors] : cases) {
    const ApiReply reply = api.post("/api/auth/signup", body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body["form"]["errors"], errors) << body;
  }
  // Two of the refused forms had this valid address, so a mail here would mean that a form was
  // acted on before all its checks passed.
  EXPECT_TRUE(mail_to(server.storage(), "a@example.com").empty());
}

TEST_F(AccountFlows, PasswordResetIsSingleUseAndEndsEverySession) {
  // Unknown addresses get the same answer and no mail.
  const ApiReply unknown = api.post("/api/auth/reset-password", {{"email", "ghost@example.com"}});
  EXPECT_EQ(unknown.body, (nlohmann::json{{"success", true}}));
  EXPECT_TRUE(mail_to(server.storage(), "ghost@example.com").empty());
  EXPECT_EQ(api.post("/api/auth/reset-password", {{"email", "nope"}}).body["error"],
            "Invalid email address");

  // An account that never verified its address; a reset link proves the address too.
  const User user = existing_user("forgetful@example.com", false);
  // The session is started directly, because signing in to an unverified account would only send a
  // code. The 200 below proves that it works before the reset, which gives the later 401 its
  // meaning.
  const std::string old_session = "ostrel_session=" + server.sessions().start(user.id)->token;
  ASSERT_EQ(api.get("/api/layout", old_session).status, 200);

  // Written with a capital letter to show that the account is found whatever the case of the
  // address.
  ASSERT_EQ(api.post("/api/auth/reset-password", {{"email", "Forgetful@example.com"}}).status, 200);
  const auto mails = mail_to(server.storage(), "forgetful@example.com");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].subject, "Reset your Ostrel password");
  const std::string prefix = server.origin() + "/auth/reset-password?token=";
  // The link must start a line of its own, so the search includes the newline before it and `at`
  // is the position of that newline.
  const auto at = mails[0].text.find("\n" + prefix);
  ASSERT_NE(at, std::string::npos) << mails[0].text;
  // Takes the rest of the line after the prefix. With `at` 10, a prefix of 5 characters and the
  // next newline at 59, the token starts at 16 and is 59 - 10 - 1 - 5 = 43 long.
  const std::string token = mails[0].text.substr(
      at + 1 + prefix.size(), mails[0].text.find('\n', at + 1) - at - 1 - prefix.size());
  // 43 characters is what 32 bytes come to in base64url without padding.
  ASSERT_EQ(token.size(), 43u);

  // The first two forms carry the real token with an unacceptable password. They must not use it
  // up, since the same token has to succeed further down.
  const std::pair<nlohmann::json, nlohmann::json> refused[] = {
      {{{"token", token}, {"password", "New-Pass-9"}, {"confirmPassword", "New-Pass-8"}},
       {{"confirmPassword", {"Passwords don't match"}}}},
      {{{"token", token}, {"password", "nouppercase9"}, {"confirmPassword", "nouppercase9"}},
       {{"password", {"Password must contain at least one uppercase letter"}}}},
      {{{"token", "x"}, {"password", "NewPass9"}, {"confirmPassword", "NewPass9"}},
       {{"token", {"This reset link is invalid or has expired"}}}},
  };
  for (const auto& [body, errors] : refused) {
    const ApiReply reply = api.post("/api/auth/reset-password/confirm", body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body["form"]["errors"], errors) << body;
  }

  // No special character needed here.
  const nlohmann::json confirm = {
      {"token", token}, {"password", "NewPass9"}, {"confirmPassword", "NewPass9"}};
  const ApiReply reset = api.post("/api/auth/reset-password/confirm", confirm);
  ASSERT_EQ(reset.status, 200) << reset.text;
  EXPECT_EQ(reset.body["redirectTo"], "/auth?mode=login");
  // The session from before the reset is ended, so someone who was signed in with the old password
  // does not stay signed in.
  EXPECT_EQ(api.get("/api/layout", old_session).status, 401);

  // The same form that just succeeded is now refused, and the error is on the token, not the
  // password.
  const ApiReply again = api.post("/api/auth/reset-password/confirm", confirm);
  EXPECT_EQ(again.body["form"]["errors"]["token"],
            nlohmann::json::array({"This reset link is invalid or has expired"}));
  EXPECT_EQ(login("forgetful@example.com").status, 400);
  const ApiReply fresh = login("forgetful@example.com", "NewPass9");
  ASSERT_EQ(fresh.status, 200);
  EXPECT_FALSE(fresh.session_cookie().empty());  // verified now, so a session starts
}

TEST(AccountLimits, MailAndCodeChecksAreLimited) {
  struct Case {
    const char* what;
    int allowed;
    // The second argument is the number of the call, for cases that need a new address each time.
    std::function<ApiReply(ApiClient&, int)> call;
  };
  const Case cases[] = {
      {"codes mailed to one address", 5,
       [](ApiClient& api, int) {
         return api.post("/api/auth/send-otp", {{"email", "limited@example.com"}});
       }},
      {"mail asked for from one client address", 30,
       [](ApiClient& api, int i) {
         // A new address in each call keeps the limit per address out of play, so only the count
         // for the client address can reach 30. None of them has an account; asking is what
         // counts.
         return api.post("/api/auth/reset-password",
                         {{"email", "someone" + std::to_string(i) + "@example.com"}});
       }},
      {"code checks for one address", 20,
       [](ApiClient& api, int) {
         // No account has this address, so the limit must count checks by the address given and
         // not by a stored code.
         return api.post("/api/auth/verify-email",
                         {{"email", "checked@example.com"}, {"token", "123456"}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;  // a service of its own: the client address is shared by every case
    TestService server{dir.path()};
    ApiClient api{server};
    NewUser unverified;
    unverified.email = "limited@example.com";
    // The first case needs an unverified account, or no code would be mailed and the count of
    // mails at the end would show nothing.
    ASSERT_TRUE(server.storage().create_user(unverified));
    for (int i = 0; i < c.allowed; ++i) {
      // Only 429 is ruled out, because the allowed calls may fail for other reasons: the code
      // checks are made with a code that was never sent.
      ASSERT_NE(c.call(api, i).status, 429) << "call " << i;
    }
    // One call more than allowed. With 5 allowed, calls 0 to 4 pass and call 5 is refused.
    const ApiReply refused = c.call(api, c.allowed);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["error"], "Too many requests. Please try again later.");
    // The refused call must not have sent a mail either, so no more than five can be in the
    // outbox.
    EXPECT_LE(mail_to(server.storage(), "limited@example.com").size(), 5u);
  }
}

}  // namespace
}  // namespace ostrel::service::testing
