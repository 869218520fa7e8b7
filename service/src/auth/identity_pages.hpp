#pragma once

// The service's own sign-in pages. /auth/google, /auth/microsoft and /auth/apple stand in for
// the outside identity providers on this machine: a form asks for the address and name the
// provider would vouch for, then signs that account in (or makes it) and returns to the app,
// with a session cookie in the browser or a one-time token for the desktop and mobile apps.
// /auth/signout ends the browser's session.

#include <vector>

#include "auth/auth_routes.hpp"
#include "http/route.hpp"

namespace ostrel::service {

std::vector<Route> identity_pages(const AuthRoutesDeps& deps);

}  // namespace ostrel::service
