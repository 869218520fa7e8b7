#pragma once

// --seed-demo: on first start with an empty database, a demo account with a host organisation
// and a "Demo Project" in which it holds every permission. Its password is random and printed
// once; there is no built-in password.

#include <ostream>

#include "ostrel/result.hpp"

namespace ostrel::service {

class Storage;

inline constexpr std::string_view kDemoEmail = "demo@ostrel.local";

// Writes what happened to `out` (the password only when the account was made now).
Result<void> seed_demo(Storage& storage, std::ostream& out);

}  // namespace ostrel::service
