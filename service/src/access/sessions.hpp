#pragma once

// Signed-in sessions: a random 256-bit token travels in the `ostrel_session` cookie; the
// database keeps only its SHA-256, so a copy of the database signs nobody in.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

inline constexpr std::string_view kSessionCookieName = "ostrel_session";

struct StartedSession {
  std::string token;  // goes to the client once, in the cookie
  Session session;
};

class Sessions {
 public:
  explicit Sessions(Storage& storage, std::chrono::seconds lifetime = std::chrono::hours(24 * 30));

  Result<StartedSession> start(const std::string& user_id);
  // The live session and its user for a token, or nothing for an unknown or expired token.
  Result<std::optional<SessionWithUser>> resume(std::string_view token);
  Result<void> end(std::string_view token);

  std::chrono::seconds lifetime() const { return lifetime_; }

 private:
  Storage& storage_;
  std::chrono::seconds lifetime_;
};

std::string hash_session_token(std::string_view token);

// Set-Cookie values: HttpOnly (no script can read it), Secure (HTTPS only), SameSite=Lax
// (not sent on cross-site subrequests or posts), Path=/.
std::string session_cookie(std::string_view token, std::chrono::seconds max_age);
std::string cleared_session_cookie();

// The session token from a Cookie request header, if one of the right form is present.
std::optional<std::string> session_token_from_cookies(std::string_view cookie_header);

}  // namespace ostrel::service
