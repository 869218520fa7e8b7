/*
 * Makes, mails and checks verification codes, handing storage only the hash. Sending and checking
 * must pass the same user id to the hasher, or the hashes won't match.
 */
#include "auth/verification_codes.hpp"

#include "auth/account_mail.hpp"
#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "mail/outbox.hpp"

namespace ostrel::service {

Result<void> VerificationCodes::send(const User& user) {
  const std::string code = random_code();
  // Stored before mailing, so a code that arrives can already be checked. If the mail then fails,
  // the earlier code has still been replaced.
  if (auto stored = storage_.replace_verification_code(user.id, hasher_.hash(user.id, code),
                                                       to_iso(Clock::now() + kCodeLifetime));
      !stored) {
    return stored;
  }
  auto sent = outbox_.send(verification_code_mail(user.email, code));
  if (!sent) {
    return sent.error();
  }
  return {};
}

Result<CodeCheck> VerificationCodes::check(const User& user, std::string_view code) {
  return storage_.check_verification_code(user.id, hasher_.hash(user.id, code), now_iso(),
                                          kCodeAllowedFailures);
}

}  // namespace ostrel::service
