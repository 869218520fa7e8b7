/*
 * Builds the route table for the account calls and adds the identity pages at its end. One
 * Credentials and one SessionTokens object are made for each call of auth_routes, and the handlers
 * bind a method to one of them. A request therefore goes from its route through the bound handler
 * into an object whose state is common to its routes.
 */
#include "auth/auth_routes.hpp"

#include <memory>

#include "auth/credentials.hpp"
#include "auth/identity_pages.hpp"
#include "auth/session_tokens.hpp"

namespace ostrel::service {

namespace {

// The handlers share their owner (throttles, the stand-in hash) for the life of the table.
template <class Owner>
Handler with(std::shared_ptr<Owner> owner, Reply (Owner::*call)(RequestContext&)) {
  // The lambda owns a share of the object, so copying a handler copies the pointer and not the
  // state, and the object lives until the last handler is gone.
  return [owner = std::move(owner), call](RequestContext& context) {
    return ((*owner).*call)(context);
  };
}

}  // namespace

std::vector<Route> auth_routes(const AuthRoutesDeps& deps) {
  // One instance for all its routes: sign-up, code and reset mails draw on the same mail limit,
  // which separate instances would multiply.
  auto credentials = std::make_shared<Credentials>(deps);
  auto tokens = std::make_shared<SessionTokens>(deps);
  using C = Credentials;
  using T = SessionTokens;
  // Calls made before there is a session are open to anyone. Only the linked accounts and the
  // issuing of device tokens demand a signed-in caller.
  std::vector<Route> routes = {
      Route{"POST", "/api/auth/login", Access::anyone, std::nullopt, false, BodyKind::json,
            with(credentials, &C::login)},
      Route{"POST", "/api/auth/signup", Access::anyone, std::nullopt, false, BodyKind::json,
            with(credentials, &C::sign_up)},
      Route{"POST", "/api/auth/verify-email", Access::anyone, std::nullopt, false, BodyKind::json,
            with(credentials, &C::verify_email)},
      Route{"POST", "/api/auth/send-otp", Access::anyone, std::nullopt, false, BodyKind::json,
            with(credentials, &C::send_code)},
      Route{"POST", "/api/auth/reset-password", Access::anyone, std::nullopt, false, BodyKind::json,
            with(credentials, &C::request_reset)},
      Route{"POST", "/api/auth/reset-password/confirm", Access::anyone, std::nullopt, false,
            BodyKind::json, with(credentials, &C::confirm_reset)},
      Route{"POST", "/api/auth/signout", Access::anyone, std::nullopt, false, BodyKind::none,
            with(credentials, &C::sign_out)},
      Route{"GET", "/api/auth/oauth-info", Access::signed_in, std::nullopt, false, BodyKind::none,
            with(tokens, &T::linked_accounts)},
      Route{"POST", "/api/auth/exchange-token", Access::anyone, std::nullopt, false, BodyKind::json,
            with(tokens, &T::exchange)},
      Route{"POST", "/api/auth/device-token", Access::signed_in, std::nullopt, false,
            BodyKind::json, with(tokens, &T::issue_device_token)},
      Route{"POST", "/api/auth/restore-session", Access::anyone, std::nullopt, false,
            BodyKind::json, with(tokens, &T::restore)},
  };
  for (Route& page : identity_pages(deps)) {
    routes.push_back(std::move(page));
  }
  return routes;
}

}  // namespace ostrel::service
