#pragma once

// Tokens that stand for a session elsewhere: the one-time token an external sign-in hands to
// the desktop or mobile app (exchanged for the session cookie), and the device token the mobile
// app keeps to restore its session (replaced at each use). Both are 256 random bits, stored as
// their SHA-256 only.

#include <chrono>
#include <string>

#include "auth/auth_routes.hpp"
#include "http/route.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

inline constexpr std::chrono::minutes kSignInTokenLifetime{2};

// A one-time token that signs the user in when exchanged within its lifetime.
Result<std::string> issue_sign_in_token(Storage& storage, const std::string& user_id);

class SessionTokens {
 public:
  explicit SessionTokens(const AuthRoutesDeps& deps)
      : storage_(deps.storage), sessions_(deps.sessions), log_(deps.log) {}

  Reply exchange(RequestContext& context);
  Reply issue_device_token(RequestContext& context);
  Reply restore(RequestContext& context);
  // The outside accounts linked to the signed-in user, the latest of each provider.
  Reply linked_accounts(RequestContext& context);

 private:
  Reply internal_error(std::string_view what, const Error& error);

  Storage& storage_;
  Sessions& sessions_;
  Log& log_;
};

}  // namespace ostrel::service
