#pragma once

// The mail the account calls send. Codes and links stand on lines of their own, so a person (or
// a test reading the outbox) can pick them out.

#include <string>
#include <string_view>

#include "mail/mail_message.hpp"

namespace ostrel::service {

inline constexpr std::string_view kAccountMailSender = "no-reply@ostrel.local";

namespace text {
inline constexpr std::string_view kVerificationMailSubject = "Your Ostrel verification code";
inline constexpr std::string_view kResetMailSubject = "Reset your Ostrel password";
inline constexpr std::string_view kSignUpAttemptMailSubject = "Someone tried to sign up to Ostrel";
}  // namespace text

MailMessage verification_code_mail(const std::string& to, std::string_view code);
// To the owner of an address someone tried to sign up with again: no code, only what to do.
MailMessage sign_up_attempt_mail(const std::string& to, std::string_view origin);
MailMessage password_reset_mail(const std::string& to, std::string_view link);

}  // namespace ostrel::service
