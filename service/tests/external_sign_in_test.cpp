// Signing in through the service's stand-in identity pages, the one-time token the desktop and
// mobile apps exchange for a session, device tokens, and the pages switched off.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/passwords.hpp"
#include "http/url.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Plays the browser, the native app and the returning device against a running service, and
// follows the redirects, cookies and tokens that sign-in hands out. Each test gets its own service
// in a temporary directory, so accounts do not carry over. A browser sign-in ends in a redirect
// with a session cookie, while a native one ends in a redirect with a token that must first be
// exchanged. The last two tests start services with settings of their own, to check the pages when
// switched off and next to a client's files.
class ExternalSignIn : public ::testing::Test {
 protected:
  // The order matters: the service is built on the directory's path and the client on the service,
  // and they are torn down in reverse.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};

  // Posts the identity page's form as a browser does.
  ApiReply submit(const std::string& provider, const std::map<std::string, std::string>& fields,
                  const std::string& origin = "own") {
    std::string body;
    for (const auto& [name, value] : fields) {
      body += (body.empty() ? "" : "&") + percent_encode(name) + "=" + percent_encode(value);
    }
    httplib::Headers headers;
    // "own" sends the service's origin, an empty string leaves the header out, and any other text
    // is sent as it stands. Tests use the last two to play a foreign page.
    if (!origin.empty()) {
      headers.emplace("Origin", origin == "own" ? server.origin() : origin);
    }
    return api.send("POST", "/auth/" + provider, headers, body,
                    "application/x-www-form-urlencoded");
  }

  // The token of a native sign-in, from the address the page sends the browser to.
  static std::string token_in(const std::string& location) {
    // The 6 is the length of "token=". In "/auth/native-callback?token=abc&returnTo=/" the match
    // is at 22, the value starts at 28 and the next & is at 31, which gives the three characters
    // "abc". The address must contain a token.
    const auto start = location.find("token=") + 6;
    return location.substr(start, location.find('&', start) - start);
  }
};

TEST_F(ExternalSignIn, TheBrowserComesBackSignedInWithTheFlag) {
  const ApiReply page = api.get("/auth/google?returnTo=%2Fprojects&loginHint=Ann%40Example.com");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.header("Cache-Control"), "no-store");
  for (const char* part : {"<title>Sign in with Google</title>", ">Email</label>", ">Name</label>",
                           "value=\"ann@example.com\"", ">Continue</button>"}) {
    EXPECT_NE(page.text.find(part), std::string::npos) << part;
  }

  // A new account: verified, no password, on to the first-run wizard.
  const ApiReply first = submit(
      "google",
      {{"email", "Ann@Example.com"}, {"name", "Ann Lee"}, {"returnTo", "/projects?tab=open"}});
  ASSERT_EQ(first.status, 303) << first.text;
  // The page asked for is passed over, because a new account has to go through the first-run
  // wizard.
  EXPECT_EQ(first.header("Location"), "/onboarding?fromOAuth=true");
  const std::string cookie = first.session_cookie();
  const ApiReply layout = api.get("/api/layout", cookie);
  ASSERT_EQ(layout.status, 200);
  EXPECT_EQ(layout.body["user"]["firstName"], "Ann");
  EXPECT_EQ(layout.body["user"]["lastName"], "Lee");
  EXPECT_EQ(layout.body["user"]["verified"], true);
  // No password was ever set for this account, so a password login must fail although the address
  // is verified.
  EXPECT_EQ(api.post("/api/auth/login", {{"email", "ann@example.com"}, {"password", "x"}}).status,
            400);

  const ApiReply info = api.get("/api/auth/oauth-info", cookie);
  // The provider's entry holds the normalised address and the name typed in the form; providers
  // not used are null, not left out.
  EXPECT_EQ(info.body,
            (nlohmann::json{{"success", true},
                            {"google", {{"email", "ann@example.com"}, {"name", "Ann Lee"}}},
                            {"microsoft", nullptr},
                            {"apple", nullptr}}));
  EXPECT_EQ(api.get("/api/auth/oauth-info").status, 401);

  // Once set up, the same provider account returns to the page asked for, query kept.
  ASSERT_EQ(api.post("/api/onboarding/profile",
                     {{"firstName", "Ann"}, {"lastName", "Lee"}, {"complete", true}}, cookie)
                .status,
            200);
  // The flag joins an existing query with &, otherwise starts one with ?, and goes before a
  // fragment. A browser reads "//evil.example/x" as another host, so it falls back to "/" just
  // like a full address. Spelling out the first pair lets the type of the list be deduced.
  for (const auto& [asked, landing] :
       {std::pair<std::string, std::string>{"/projects?tab=open",
                                            "/projects?tab=open&fromOAuth=true"},
        {"/dashboard#top", "/dashboard?fromOAuth=true#top"},
        {"//evil.example/x", "/?fromOAuth=true"},
        {"https://evil.example/", "/?fromOAuth=true"}}) {
    const ApiReply again = submit("google", {{"email", "ann@example.com"}, {"returnTo", asked}});
    ASSERT_EQ(again.status, 303);
    EXPECT_EQ(again.header("Location"), landing) << asked;
    // The same user id shows that signing in again finds the account instead of creating a second
    // one.
    EXPECT_EQ(api.get("/api/layout", again.session_cookie()).body["user"]["id"],
              layout.body["user"]["id"]);
  }
}

TEST_F(ExternalSignIn, NativeAppsGetAOneTimeTokenForTheirOwnSession) {
  const ApiReply page = submit("microsoft", {{"email", "sam@example.com"},
                                             {"name", "Sam"},
                                             {"returnTo", "//evil.example"},
                                             {"native", "1"},
                                             {"platform", "desktop"}});
  ASSERT_EQ(page.status, 303);
  const std::string location = page.header("Location");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(location.rfind("/auth/native-callback?token=", 0), 0u) << location;
  // (The test client percent-decodes header values: the service sends returnTo=%2F.)
  EXPECT_NE(location.find("&returnTo=/&platform=desktop"), std::string::npos) << location;
  // The browser gets no session here, as the session is meant for the app that exchanges the
  // token.
  EXPECT_TRUE(page.header("Set-Cookie").empty());

  const std::string token = token_in(location);
  const ApiReply exchanged = api.post("/api/auth/exchange-token", {{"token", token}});
  ASSERT_EQ(exchanged.status, 200) << exchanged.text;
  // The foreign returnTo has been dropped, and since the account is new the app is sent to the
  // wizard, as a browser would be.
  EXPECT_EQ(exchanged.body, (nlohmann::json{{"success", true}, {"returnTo", "/onboarding"}}));
  EXPECT_EQ(api.get("/api/layout", exchanged.session_cookie()).status, 200);

  // Single use, short-lived; unknown and malformed tokens fail alike.
  const ApiReply expiring = submit("apple", {{"email", "sam@example.com"}, {"native", "1"}});
  // No platform was sent, and "mobile" is what the service then assumes.
  EXPECT_NE(expiring.header("Location").find("&platform=mobile"), std::string::npos);
  // Moves the expiry into the past in the database, so the test need not wait for the token to run
  // out.
  run_sql(server.database_path(),
          "UPDATE account_tokens SET expires_at = '2000-01-01T00:00:00.000Z' "
          "WHERE purpose = 'sign_in'");
  // In order: a token already exchanged, one that has expired, one of 43 characters that was not
  // issued, one that is too short, and a number instead of a string. The common message keeps a
  // caller from learning which of these applied.
  for (const nlohmann::json& spent :
       {nlohmann::json(token), nlohmann::json(token_in(expiring.header("Location"))),
        nlohmann::json(std::string(43, 'A')), nlohmann::json("short"), nlohmann::json(7)}) {
    const ApiReply refused = api.post("/api/auth/exchange-token", {{"token", spent}});
    EXPECT_EQ(refused.status, 400) << spent;
    EXPECT_EQ(refused.body["error"], "Invalid or expired token") << spent;
    EXPECT_TRUE(refused.header("Set-Cookie").empty());
  }
}

TEST_F(ExternalSignIn, AnAddressRegisteredButNeverProvedLosesItsPassword) {
  // Someone registered the address first with a password of their own and never verified it.
  NewUser squatter;
  squatter.email = "owner@example.com";
  squatter.password_hash = *hash_password("Squatter-Pass-1");
  // Stored directly, so the account has a password hash but has not gone through verification.
  ASSERT_TRUE(server.storage().create_user(squatter));

  const ApiReply owner = submit("google", {{"email", "owner@example.com"}, {"name", "Real Owner"}});
  ASSERT_EQ(owner.status, 303);
  EXPECT_EQ(api.get("/api/layout", owner.session_cookie()).body["user"]["verified"], true);
  // Login also refuses accounts that are not verified, but this one was shown to be verified just
  // above. The 400 therefore means that the earlier password no longer works.
  const ApiReply squatted = api.post(
      "/api/auth/login", {{"email", "owner@example.com"}, {"password", "Squatter-Pass-1"}});
  EXPECT_EQ(squatted.status, 400);
}

TEST_F(ExternalSignIn, FormsAreCheckedAndOnlyTheServicesOwnPagesMayPost) {
  const ApiReply invalid = submit("google", {{"email", "not-an-address"}, {"name", "<b>X</b>"}});
  EXPECT_EQ(invalid.status, 400);
  EXPECT_NE(invalid.text.find("Invalid email address"), std::string::npos);
  // The form is shown again with what was typed, so the name must be escaped or its tags would
  // become part of the page.
  EXPECT_NE(invalid.text.find("value=\"&lt;b&gt;X&lt;/b&gt;\""), std::string::npos);

  // A missing Origin is refused just like a foreign one, so leaving the header out is no way round
  // the check.
  EXPECT_EQ(submit("google", {{"email", "a@example.com"}}, "").status, 403);
  EXPECT_EQ(submit("google", {{"email", "a@example.com"}}, "https://evil.example").status, 403);
  EXPECT_EQ(api.get("/auth/github").status, 404);
}

TEST_F(ExternalSignIn, DeviceTokensRestoreASessionOnceEach) {
  const ApiReply browser = submit("google", {{"email", "phone@example.com"}});
  const std::string cookie = browser.session_cookie();
  // A device token is issued for an existing session, so a call without a cookie gets 401.
  EXPECT_EQ(api.post("/api/auth/device-token", nlohmann::json::object()).status, 401);
  const ApiReply issued = api.post("/api/auth/device-token", nlohmann::json::object(), cookie);
  ASSERT_EQ(issued.status, 200);
  const std::string first = issued.body["deviceToken"];

  const ApiReply restored = api.post("/api/auth/restore-session", {{"deviceToken", first}});
  ASSERT_EQ(restored.status, 200) << restored.text;
  const std::string second = restored.body["newDeviceToken"];
  // Each restore replaces the token it was given. A device has to store the new one, because the
  // old one will be refused next time.
  EXPECT_NE(second, first);
  EXPECT_EQ(api.get("/api/layout", restored.session_cookie()).status, 200);

  const ApiReply replaced = api.post("/api/auth/restore-session", {{"deviceToken", first}});
  EXPECT_EQ(replaced.status, 401);
  EXPECT_EQ(replaced.body["error"], "Invalid device token");
  // Trying the replaced token again must not cancel its successor, so the second token still works
  // here.
  EXPECT_EQ(api.post("/api/auth/restore-session", {{"deviceToken", second}}).status, 200);
}

TEST(ExternalSignInSwitchedOff, ThePagesAreNotFound) {
  TempDir dir;
  TestServiceConfig config;
  config.local_identity = false;
  TestService server{dir.path(), config};
  ApiClient api{server};
  EXPECT_EQ(api.get("/auth/google?returnTo=%2F").status, 404);
  // Sends the service's own origin, so the 404 comes from the pages being switched off and is not
  // hidden by the 403 of the origin check.
  EXPECT_EQ(api.send("POST", "/auth/apple", {{"Origin", server.origin()}}, "email=a%40b.io",
                     "application/x-www-form-urlencoded")
                .status,
            404);
}

TEST(ServicePages, OnlyTheExactPagePathsBelongToTheService) {
  TempDir dir;
  std::filesystem::create_directories(dir / "client");
  write_file(dir / "client/index.html", "<!doctype html><title>client</title>");
  TestServiceConfig config;
  // The service's data goes into a separate directory, so its files do not mix with those served
  // to clients.
  config.client_dir = dir / "client";
  TestService server{dir / "data", config};
  ApiClient api{server};
  // Includes close neighbours of the service's paths, such as "/auth/google/extra". Paths like
  // these must get the client's index page, so that its own routing can handle them.
  for (const char* client_path :
       {"/auth", "/auth/verify-email?email=a%40b.io", "/auth/native-callback", "/onboarding",
        "/demo", "/dashboard", "/auth/google/extra", "/outbox"}) {
    const ApiReply reply = api.get(client_path);
    EXPECT_EQ(reply.status, 200) << client_path;
    EXPECT_EQ(reply.text, "<!doctype html><title>client</title>") << client_path;
  }
  for (const char* service_path : {"/auth/google", "/auth/microsoft", "/auth/apple"}) {
    EXPECT_NE(api.get(service_path).text.find("Sign in with"), std::string::npos) << service_path;
  }
  const ApiReply signed_out = api.get("/auth/signout");
  EXPECT_EQ(signed_out.status, 303);
  EXPECT_EQ(signed_out.header("Location"), "/auth");
  // An empty value with Max-Age=0 makes the browser drop the session cookie at once.
  EXPECT_EQ(signed_out.header("Set-Cookie").rfind("ostrel_session=; Max-Age=0", 0), 0u);
}

}  // namespace
}  // namespace ostrel::service::testing
