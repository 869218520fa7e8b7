#pragma once

// The account calls under /api/auth/ (sign-in and sign-up, verification, password reset,
// sign-out, the external sign-in token exchange, device tokens) and the service's own sign-in
// pages (/auth/{provider}, /auth/signout).

#include <chrono>
#include <vector>

#include "auth/attempt_throttle.hpp"
#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Sessions;
class Outbox;
class OriginPolicy;
class CodeHasher;
class Log;

struct AuthLimits {
  ThrottleLimits sign_in = {10, 50, std::chrono::minutes(15)};
  // Mail with codes and reset links, so that nobody's inbox can be flooded through the service.
  ThrottleLimits mail = {5, 30, std::chrono::hours(1)};
  // Code checks per address; each code also dies after five wrong tries.
  ThrottleLimits verification = {20, 0, std::chrono::hours(1)};
};

struct AuthRoutesDeps {
  Storage& storage;
  Sessions& sessions;
  Outbox& outbox;
  const OriginPolicy& origins;
  const CodeHasher& codes;
  Log& log;
  AuthLimits limits = {};
  // The stand-in pages of the outside identity providers (off: they answer 404).
  bool local_identity = true;
};

namespace text {
inline constexpr std::string_view kInvalidCredentials = "Invalid email or password";
inline constexpr std::string_view kTooManySignInAttempts =
    "Too many sign-in attempts. Please try again later.";
inline constexpr std::string_view kTooManyRequests = "Too many requests. Please try again later.";
inline constexpr std::string_view kInvalidOrExpiredToken = "Invalid or expired token";
inline constexpr std::string_view kInvalidDeviceToken = "Invalid device token";
}  // namespace text

std::vector<Route> auth_routes(const AuthRoutesDeps& deps);

}  // namespace ostrel::service
