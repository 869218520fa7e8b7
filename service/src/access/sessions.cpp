/*
 * Issues session tokens, finds or ends the session behind one, and builds and reads the cookie
 * that carries it. start stores a row under the token's hash, and resume and end hash the token
 * again to reach that row, so all of them must use the same hash function. Expiry is fixed at the
 * start: resume moves last_seen_at but does not extend the session.
 */
#include "access/sessions.hpp"

#include "core/clock.hpp"
#include "core/digests.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// last_seen_at is only rewritten when it is older than this, so that reading pages does not
// turn every request into a database write.
constexpr auto kLastSeenResolution = std::chrono::minutes(5);

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

Sessions::Sessions(Storage& storage, std::chrono::seconds lifetime)
    : storage_(storage), lifetime_(lifetime) {}

Result<StartedSession> Sessions::start(const std::string& user_id) {
  const Instant now = Clock::now();
  StartedSession started;
  started.token = random_token();
  // All three times come from one clock reading, so the second lies exactly one lifetime after the
  // first, 30 days by default.
  started.session = Session{hash_session_token(started.token), user_id, to_iso(now),
                            to_iso(now + lifetime_), to_iso(now)};
  if (auto saved = storage_.create_session(started.session); !saved) {
    return saved.error();
  }
  return started;
}

Result<std::optional<SessionWithUser>> Sessions::resume(std::string_view token) {
  // A token of the wrong form is treated like an unknown one, without hashing or a query.
  if (!is_random_token(token)) {
    return std::optional<SessionWithUser>();
  }
  const Instant now = Clock::now();
  const std::string token_hash = hash_session_token(token);
  auto found = storage_.find_live_session(token_hash, to_iso(now));
  if (!found || !*found) {
    return found;
  }
  const auto last_seen = from_iso((*found)->session.last_seen_at);
  // An unreadable time counts as stale and is rewritten. A session last seen 4 minutes ago is left
  // alone; one seen 6 minutes ago is touched.
  if (!last_seen || now - *last_seen > kLastSeenResolution) {
    (*found)->session.last_seen_at = to_iso(now);
    if (auto touched = storage_.touch_session(token_hash, (*found)->session.last_seen_at);
        !touched) {
      return touched.error();
    }
  }
  return found;
}

Result<void> Sessions::end(std::string_view token) {
  if (!is_random_token(token)) {
    return {};
  }
  return storage_.delete_session(hash_session_token(token));
}

std::string hash_session_token(std::string_view token) { return sha256_hex(token); }

std::string session_cookie(std::string_view token, std::chrono::seconds max_age) {
  return std::string(kSessionCookieName) + "=" + std::string(token) +
         "; Max-Age=" + std::to_string(max_age.count()) +
         "; Path=/; HttpOnly; Secure; SameSite=Lax";
}

// A browser replaces a cookie only when name and path agree, so Path must stay the same as in
// session_cookie. Max-Age=0 makes it expire at once.
std::string cleared_session_cookie() {
  return std::string(kSessionCookieName) + "=; Max-Age=0; Path=/; HttpOnly; Secure; SameSite=Lax";
}

std::optional<std::string> session_token_from_cookies(std::string_view cookie_header) {
  while (!cookie_header.empty()) {
    const auto end = cookie_header.find(';');
    const std::string_view pair = trim(cookie_header.substr(0, end));
    // Advanced before the checks below, so that `continue` cannot meet the same pair again.
    cookie_header =
        end == std::string_view::npos ? std::string_view() : cookie_header.substr(end + 1);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos || trim(pair.substr(0, equals)) != kSessionCookieName) {
      continue;
    }
    std::string_view value = trim(pair.substr(equals + 1));
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // A malformed value does not end the search: in "ostrel_session=x; ostrel_session=..." the
    // second cookie can still supply the token.
    if (is_random_token(value)) {
      return std::string(value);
    }
  }
  return std::nullopt;
}

}  // namespace ostrel::service
