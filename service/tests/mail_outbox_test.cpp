// Mail written to the outbox as RFC 5322 .eml files.

#include <gtest/gtest.h>

#include "app/service.hpp"
#include "mail/mail_message.hpp"
#include "mail/outbox.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service {
namespace {

using testing::TempDir;

// Sends messages through a real outbox, then compares the file on disk with the row kept in
// storage. The fixture gives each test its own folder, database and outbox, so the counts of
// listed mail start from zero. Refused messages must leave no row behind, and the quoted-printable
// encoder is also called directly, without the fixture.
class MailOutbox : public ::testing::Test {
 protected:
  // Declared first because the database and the outbox folder lie inside it; members are built in
  // this order and destroyed in reverse.
  TempDir dir;
  std::unique_ptr<Storage> storage = Storage::open(dir / "ostrel.db", 1).value();
  Outbox outbox{dir / "outbox", *storage, "ostrel.local"};
};

TEST_F(MailOutbox, WritesAPlainTextMessageAndRecordsIt) {
  MailMessage message{"noreply@ostrel.local",
                      {"alice@example.com", "bob@example.com"},
                      "Your code",
                      "Your sign-up code is 123456.\nIt expires soon.",
                      std::nullopt};
  auto sent = outbox.send(message);
  ASSERT_TRUE(sent) << sent.error().message;

  const std::string eml = testing::read_file(dir / "outbox" / sent->file_name);
  // Searching backwards from position 0 can only match at the very start, so From has to be the
  // first header.
  EXPECT_EQ(eml.rfind("From: noreply@ostrel.local\r\n", 0), 0u);
  // A second recipient goes on a folded line: CRLF and one space continue the To header.
  EXPECT_NE(eml.find("\r\nTo: alice@example.com,\r\n bob@example.com\r\n"), std::string::npos);
  EXPECT_NE(eml.find("\r\nSubject: Your code\r\n"), std::string::npos);
  EXPECT_NE(eml.find("\r\nDate: "), std::string::npos);
  EXPECT_NE(eml.find("\r\nMessage-ID: <" + sent->id + "@ostrel.local>\r\n"), std::string::npos);
  EXPECT_NE(eml.find("\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"),
            std::string::npos);
  // The blank line ends the headers. The bare newline in the body becomes CRLF, and a final CRLF
  // is added.
  EXPECT_NE(eml.find("\r\n\r\nYour sign-up code is 123456.\r\nIt expires soon.\r\n"),
            std::string::npos);

  auto listed = storage->list_outbox();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].recipients, "alice@example.com,bob@example.com");
  EXPECT_EQ((*listed)[0].file_name, sent->file_name);
}

TEST_F(MailOutbox, HtmlAlternativeAndEncodedSubject) {
  MailMessage message{"noreply@ostrel.local",
                      {"a@example.com"},
                      "Einladung für Baustelle",
                      "Hallo",
                      std::string("<p>Hallo = Grüße</p>")};
  auto sent = outbox.send(message);
  ASSERT_TRUE(sent);
  const std::string eml = testing::read_file(dir / "outbox" / sent->file_name);
  EXPECT_NE(eml.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(eml.find("Content-Type: multipart/alternative;\r\n boundary="), std::string::npos);
  EXPECT_NE(eml.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  // The equals sign becomes =3D, and each UTF-8 byte of ü (C3 BC) and ß (C3 9F) is escaped
  // separately.
  EXPECT_NE(eml.find("<p>Hallo =3D Gr=C3=BC=C3=9Fe</p>"), std::string::npos);
  // Measures each line without its CRLF, headers and body parts alike, against the 78 characters
  // RFC 5322 recommends.
  for (std::size_t start = 0, end; (end = eml.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 78u);
  }
}

TEST_F(MailOutbox, HeaderInjectionIsRefused) {
  // Line breaks in the subject or in an address, an address with a display name, and an empty
  // recipient list.
  const MailMessage refused[] = {
      {"noreply@ostrel.local", {"a@example.com"}, "Hi\r\nBcc: x@evil.example", "x", {}},
      {"noreply@ostrel.local", {"a@example.com\r\nBcc: x@evil.example"}, "Hi", "x", {}},
      {"noreply@ostrel.local", {"Someone <a@example.com>"}, "Hi", "x", {}},
      {"noreply@ostrel.local", {}, "Hi", "x", {}},
  };
  for (const MailMessage& message : refused) {
    EXPECT_FALSE(outbox.send(message).ok());
  }
  EXPECT_TRUE(storage->list_outbox()->empty());
}

TEST(QuotedPrintable, LongLinesAreSoftBrokenAndTrailingSpaceEncoded) {
  const std::string encoded = quoted_printable(std::string(100, 'a') + " \nend");
  // The break falls after 75 characters, so the line is 76 long with its "=". The other 25 follow,
  // and the space before the newline becomes =20.
  EXPECT_EQ(encoded, std::string(75, 'a') + "=\r\n" + std::string(25, 'a') + "=20\r\nend");
}

}  // namespace
}  // namespace ostrel::service
