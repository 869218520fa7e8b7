#pragma once

// Signing in and out with an e-mail address and password: POST /api/auth/login starts a session
// (the session cookie) and POST /api/auth/signout ends it.

#include <vector>

#include "auth/sign_in_throttle.hpp"
#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Sessions;
class Log;

struct AuthRoutesDeps {
  Storage& storage;
  Sessions& sessions;
  Log& log;
  ThrottleLimits limits = {};
};

namespace text {
inline constexpr std::string_view kInvalidCredentials = "Invalid email or password";
inline constexpr std::string_view kTooManySignInAttempts =
    "Too many sign-in attempts. Please try again later.";
}  // namespace text

std::vector<Route> auth_routes(const AuthRoutesDeps& deps);

}  // namespace ostrel::service
