/*
 * Builds two GET routes that make no storage calls of their own: one answers a fixed status, and
 * the other dereferences the context's user, which is why it asks for signed-in access.
 */
#include "routes/health_routes.hpp"

#include "account/user_json.hpp"

namespace ostrel::service {

std::vector<Route> health_routes() {
  return {
      Route{"GET", "/api/health", Access::anyone, std::nullopt, false, BodyKind::none,
            [](RequestContext&) {
              return success({{"status", "ok"}});
            }},
      Route{"GET", "/api/health/session", Access::signed_in, std::nullopt, false, BodyKind::none,
            [](RequestContext& context) {
              return success({{"user", user_json(*context.user)}});
            }},
  };
}

}  // namespace ostrel::service
