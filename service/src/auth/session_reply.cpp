/*
 * Supplies the last steps of a sign-in reply: cache header, landing page and session cookie, along
 * with the origin for mailed links.
 */
#include "auth/session_reply.hpp"

#include "access/sessions.hpp"
#include "core/log.hpp"

namespace ostrel::service {

Reply no_store(Reply reply) {
  reply.with_header("Cache-Control", "no-store");
  return reply;
}

std::string landing_path(const User& user, std::string_view return_to) {
  return user.onboarding_completed ? std::string(return_to) : std::string("/onboarding");
}

Result<Reply> with_new_session(Sessions& sessions, const RequestContext& context,
                               const std::string& user_id, Reply reply, Log& log) {
  // Failing to end the old session is only logged, so it does not block the new sign-in.
  if (auto previous = session_token_from_cookies(context.header("Cookie"))) {
    if (auto ended = sessions.end(*previous); !ended) {
      log.error("ending the previous session: " + ended.error().message);
    }
  }
  // The cookie is added only once the session exists; on failure the prepared reply is dropped and
  // the caller gets the error.
  auto started = sessions.start(user_id);
  if (!started) {
    return started.error();
  }
  reply.with_header("Set-Cookie", session_cookie(started->token, sessions.lifetime()));
  return reply;
}

// The Origin header is used only if it is one of the service's own, so a foreign value never
// reaches a link.
std::string link_origin(const RequestContext& context, const OriginPolicy& origins) {
  const std::string origin = context.header("Origin");
  if (origins.is_own(origin)) {
    return origin;
  }
  return origins.own_origins().empty() ? std::string("https://localhost:8443")
                                       : origins.own_origins().front();
}

}  // namespace ostrel::service
