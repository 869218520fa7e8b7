/*
 * Builds the account mails as plain values and sends nothing itself. The three public functions
 * differ in subject and wording, and message_to adds the common sender and the single recipient.
 * The lifetimes are written out in the text, so they must be changed together with the code that
 * enforces them.
 */
#include "auth/account_mail.hpp"

namespace ostrel::service {

namespace {

MailMessage message_to(const std::string& to, std::string_view subject, std::string text) {
  return MailMessage{
      std::string(kAccountMailSender), {to}, std::string(subject), std::move(text), std::nullopt};
}

}  // namespace

MailMessage verification_code_mail(const std::string& to, std::string_view code) {
  return message_to(to, text::kVerificationMailSubject,
                    "Enter this code to verify your email address:\n\n" + std::string(code) +
                        "\n\nThe code expires in 15 minutes. If you did not ask for it, you can "
                        "ignore this message.\n");
}

MailMessage sign_up_attempt_mail(const std::string& to, std::string_view origin) {
  return message_to(to, text::kSignUpAttemptMailSubject,
                    "Someone tried to create an Ostrel account with this email address, which "
                    "already has one.\n\nIf it was you, log in or reset your password here:\n\n" +
                        std::string(origin) +
                        "/auth?mode=login\n\nIf it was not you, you can ignore this message. "
                        "Your account has not changed.\n");
}

// The "one hour" here matches kResetLinkLifetime in credentials.cpp.
MailMessage password_reset_mail(const std::string& to, std::string_view link) {
  return message_to(to, text::kResetMailSubject,
                    "Open this link to choose a new password:\n\n" + std::string(link) +
                        "\n\nThe link works once and expires in one hour. If you did not ask to "
                        "reset your password, you can ignore this message.\n");
}

}  // namespace ostrel::service
