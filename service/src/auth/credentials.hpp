#pragma once

// Accounts with an e-mail address and a password: sign-in, sign-up, the verification code,
// password reset and sign-out. A session starts only for a verified address; none of the calls
// reveals whether an address has an account.

#include <mutex>
#include <optional>
#include <string>

#include "auth/attempt_throttle.hpp"
#include "auth/auth_routes.hpp"
#include "auth/verification_codes.hpp"
#include "http/route.hpp"

namespace ostrel::service {

class Credentials {
 public:
  explicit Credentials(const AuthRoutesDeps& deps);

  Reply login(RequestContext& context);
  Reply sign_up(RequestContext& context);
  Reply verify_email(RequestContext& context);
  Reply send_code(RequestContext& context);
  Reply request_reset(RequestContext& context);
  Reply confirm_reset(RequestContext& context);
  Reply sign_out(RequestContext& context);

 private:
  // A hash of a password nobody knows, checked for accounts that do not exist (or have no
  // password), so that an unknown e-mail costs as much time as a wrong password. Made on first
  // use: the service and its tests start without paying for it.
  const std::string& stand_in_hash();
  // A mail-sending call may go on (counted), else the 429 that refuses it.
  std::optional<Reply> refuse_mail(const std::string& email, const RequestContext& context);
  // Sends a fresh code, unless this address has had its share of mail.
  void send_code_if_allowed(const User& user, const RequestContext& context);
  Reply internal_error(std::string_view what, const Error& error);

  Storage& storage_;
  Sessions& sessions_;
  Outbox& outbox_;
  const OriginPolicy& origins_;
  Log& log_;
  VerificationCodes codes_;
  AttemptThrottle sign_in_throttle_;
  AttemptThrottle mail_throttle_;
  AttemptThrottle verification_throttle_;
  std::once_flag stand_in_once_;
  std::string stand_in_hash_;
};

}  // namespace ostrel::service
