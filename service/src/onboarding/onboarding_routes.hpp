#pragma once

// The first-run wizard's calls: GET /api/onboarding/layout (the user and the active
// organisation's name, or where to go once the wizard is done) and POST /api/onboarding/profile.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kProfileNotSaved = "Failed to save profile";
}  // namespace text

struct OnboardingRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> onboarding_routes(const OnboardingRoutesDeps& deps);

}  // namespace ostrel::service
