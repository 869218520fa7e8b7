#include "routes/health_routes.hpp"

namespace ostrel::service {

nlohmann::json user_json(const User& user) {
  return {{"id", user.id},
          {"email", user.email},
          {"firstName", user.first_name},
          {"lastName", user.last_name},
          {"jobTitle", user.job_title},
          {"phoneNumber", user.phone},
          {"organisationId",
           user.organisation_id ? nlohmann::json(*user.organisation_id) : nlohmann::json()},
          {"verified", user.verified}};
}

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
