// The outbox pages: only with the option, newest mail first, and bodies escaped.

#include <gtest/gtest.h>

#include "mail/outbox.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Puts two mails in the outbox, one through sign-up and one sent directly, then reads them back
// through the web pages. The direct one has markup in its subject and body, so the list and the
// message page can both be checked for escaping. A second server with the default config shows
// that the pages are off unless asked for.
TEST(OutboxPages, ListAndMessagesOnlyWithTheOption) {
  TempDir dir;
  TestServiceConfig config;
  config.outbox_page = true;
  TestService server{dir.path(), config};
  ApiClient api{server};
  EXPECT_NE(api.get("/outbox").text.find("No mail has been sent yet."), std::string::npos);

  // Signing up makes the server send its code mail, which becomes the older entry in the list.
  ASSERT_EQ(api.post("/api/auth/signup",
                     {{"email", "reader@example.com"}, {"password", "Scaffold-Tower-42"}})
                .status,
            200);
  auto later = server.service().outbox().send(MailMessage{"noreply@ostrel.local",
                                                          {"reader@example.com"},
                                                          "<b>Later</b>",
                                                          "<script>alert(1)</script>\nline two",
                                                          std::nullopt});
  ASSERT_TRUE(later);

  const ApiReply list = api.get("/outbox");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.header("Cache-Control"), "no-store");
  const auto newest = list.text.find("&lt;b&gt;Later&lt;/b&gt;");
  const auto oldest = list.text.find("Your Ostrel verification code");
  ASSERT_NE(newest, std::string::npos);
  ASSERT_NE(oldest, std::string::npos);
  // Both are positions in the page text, so a smaller one means the mail is shown higher up.
  EXPECT_LT(newest, oldest);
  EXPECT_NE(list.text.find("reader@example.com"), std::string::npos);
  EXPECT_NE(list.text.find("href=\"/outbox/" + later->id + "\""), std::string::npos);

  const ApiReply message = api.get("/outbox/" + later->id);
  ASSERT_EQ(message.status, 200);
  // The line break in the body survives, so the text keeps its lines on the page.
  EXPECT_NE(message.text.find("&lt;script&gt;alert(1)&lt;/script&gt;\nline two"),
            std::string::npos);
  EXPECT_EQ(message.text.find("<script>"), std::string::npos);
  EXPECT_EQ(api.get("/outbox/unknown").status, 404);

  // The code mail shows the code on a line of its own.
  const auto mails = mail_to(server.storage(), "reader@example.com");
  ASSERT_FALSE(mails.empty());
  EXPECT_EQ(code_in(mails.front().text).size(), 6u);

  TempDir other;
  // Uses its own folder, so it shares no data with the first server.
  TestService without{other.path()};
  EXPECT_EQ(ApiClient{without}.get("/outbox").status, 404);
}

}  // namespace
}  // namespace ostrel::service::testing
