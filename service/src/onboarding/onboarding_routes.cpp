/*
 * Backs the first-run wizard with two calls for the signed-in user. One tells the client what to
 * show, or sends it to the dashboard once the user is marked as done; the other checks the profile
 * form and stores it. Both return the user through user_json, so the client sees the same shape
 * after loading and after saving.
 */
#include "onboarding/onboarding_routes.hpp"

#include "account/user_json.hpp"
#include "core/log.hpp"
#include "onboarding/profile_form.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

Reply layout(const OnboardingRoutesDeps& deps, RequestContext& context) {
  const User& user = *context.user;
  if (user.onboarding_completed) {
    return success({{"redirectTo", "/dashboard"}});
  }
  // The name stays null when the user has no active organisation, when it no longer exists, or
  // when the user is not a member of it. These cases still succeed; only a failed read gives 500.
  nlohmann::json organisation_name = nullptr;
  if (user.organisation_id) {
    auto membership = deps.storage.find_organisation_member(*user.organisation_id, user.id);
    auto organisation = deps.storage.find_organisation(*user.organisation_id);
    if (!membership || !organisation) {
      deps.log.error("onboarding: reading the active organisation failed");
      return failure(500, text::kInternalError);
    }
    if (*membership && *organisation) {
      organisation_name = (*organisation)->name;
    }
  }
  return success({{"user", user_json(user)}, {"organisationName", organisation_name}});
}

Reply save_profile(const OnboardingRoutesDeps& deps, RequestContext& context) {
  auto parsed = parse_profile_form(context.body);
  if (const auto* errors = std::get_if<FieldErrors>(&parsed)) {
    return json_reply(400, form_errors_body(*errors));
  }
  auto saved = deps.storage.update_profile(context.user->id, std::get<ProfileChange>(parsed));
  // Either the update failed or it returned no user. Both give the same reply, but only the first
  // has an error message to add to the log.
  if (!saved || !*saved) {
    deps.log.error("onboarding: saving a profile failed" +
                   (saved ? std::string() : ": " + saved.error().message));
    return failure(500, text::kProfileNotSaved);
  }
  return success({{"user", user_json(**saved)}});
}

}  // namespace

std::vector<Route> onboarding_routes(const OnboardingRoutesDeps& deps) {
  return {
      Route{"GET", "/api/onboarding/layout", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return layout(deps, context); }},
      Route{"POST", "/api/onboarding/profile", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return save_profile(deps, context); }},
  };
}

}  // namespace ostrel::service
