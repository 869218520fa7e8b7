#pragma once

// The applicant's side of joining an organisation: finding one (GET /api/organisations/search,
// listing the caller's own only for the creation wizard's look for look-alikes,
// `includeUserOrgs=true`), applying (POST /api/organisations/join) and the caller's own
// applications (GET /api/user/applications).

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kSearchNeedsATerm =
    "Enter a name, business number or country to search";
inline constexpr std::string_view kAlreadyMember = "You are already a member of this organisation";
inline constexpr std::string_view kAlreadyApplied =
    "You already have a pending application for this organisation";
inline constexpr std::string_view kOrganisationNotFound = "Organisation not found";
inline constexpr std::string_view kMessageTooLong = "Message must be at most 1000 characters";
}  // namespace text

struct ApplicationRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> application_routes(const ApplicationRoutesDeps& deps);

}  // namespace ostrel::service
