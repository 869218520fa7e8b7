#pragma once

// What the account calls and pages share when they answer: no caching, starting a session on a
// reply, where a freshly signed-in user lands, and the origin that links in mail point to.

#include <string>
#include <string_view>

#include "http/origin_policy.hpp"
#include "http/route.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

class Sessions;
class Log;

// Replies that carry or depend on a session must not be kept by any cache.
Reply no_store(Reply reply);

// The first-run wizard until it is done, else `return_to`.
std::string landing_path(const User& user, std::string_view return_to);

// Sets the cookie of a new session for the user on the reply. The session the browser had
// before (someone else's, or an older one) ends, so no live session stays behind unseen.
Result<Reply> with_new_session(Sessions& sessions, const RequestContext& context,
                               const std::string& user_id, Reply reply, Log& log);

// The page's own origin when the request came from one of the service's origins, else the
// service's first one.
std::string link_origin(const RequestContext& context, const OriginPolicy& origins);

}  // namespace ostrel::service
