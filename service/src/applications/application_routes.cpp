/*
 * Serves three calls for the signed-in user: searching organisations, applying to join one, and
 * listing their own applications. Each handler makes a single Storage call with the user's id and
 * shapes the result as JSON; search and join check their input before that. A storage error goes
 * through internal_error, which logs the detail and sends only a fixed text, while a refusal the
 * user can act on gets a 400 or 404. The handlers keep no state between requests.
 */
#include "applications/application_routes.hpp"

#include "auth/account_forms.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr std::size_t kMaxSearchTermCharacters = 200;
constexpr std::size_t kMaxMessageCharacters = 1000;

Reply internal_error(Log& log, std::string_view what, const Error& error) {
  log.error("applications: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// user_json.cpp has a function of the same name; the unnamed namespaces keep the two apart.
nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

// The switch has no default, so a compiler can warn about a status added to the enum but not here.
// The last return serves pending and would also cover a value outside the enum.
std::string_view status_text(ApplicationStatus status) {
  switch (status) {
    case ApplicationStatus::approved:
      return "approved";
    case ApplicationStatus::rejected:
      return "rejected";
    case ApplicationStatus::revoked:
      return "revoked";
    case ApplicationStatus::pending:
      break;
  }
  return "pending";
}

Reply search(const ApplicationRoutesDeps& deps, RequestContext& context) {
  OrganisationSearch criteria;
  // A parameter left out becomes an empty string, so missing and empty terms are treated alike.
  criteria.name = trimmed(context.query_value("name").value_or(""));
  criteria.business_number =
      cleaned_business_number(trimmed(context.query_value("businessNumber").value_or("")));
  criteria.country = trimmed(context.query_value("country").value_or(""));
  // A missing value compares unequal, and so does "1" or "True"; only the exact text "true"
  // switches this on.
  criteria.include_own = context.query_value("includeUserOrgs") == "true";
  // One term is enough, so a country alone may be searched. The test runs on the tidied values, so
  // a term that tidying leaves empty does not count.
  if (criteria.name.empty() && criteria.business_number.empty() && criteria.country.empty()) {
    return failure(400, text::kSearchNeedsATerm);
  }
  for (const std::string* term : {&criteria.name, &criteria.business_number, &criteria.country}) {
    // A term of 201 characters gets a successful, empty list without a database search; one of 200
    // is still looked up.
    if (character_count(*term) > kMaxSearchTermCharacters) {
      return success({{"organisations", nlohmann::json::array()}});
    }
  }
  auto found = deps.storage.search_organisations(criteria, context.user->id);
  if (!found) {
    return internal_error(deps.log, "searching organisations", found.error());
  }
  nlohmann::json organisations = nlohmann::json::array();
  for (const auto& [organisation, user_is_member] : *found) {
    nlohmann::json entry = {{"id", organisation.id},
                            {"name", organisation.name},
                            {"description", organisation.description},
                            {"businessNumber", organisation.business_number},
                            {"address",
                             {{"city", organisation.address.city},
                              {"state", organisation.address.state},
                              {"country", organisation.address.country}}}};
    // The creation wizard marks the caller's own organisations, which only it asks for.
    if (criteria.include_own) {
      entry["userIsMember"] = user_is_member;
    }
    organisations.push_back(std::move(entry));
  }
  return success({{"organisations", std::move(organisations)}});
}

Reply join(const ApplicationRoutesDeps& deps, RequestContext& context) {
  const std::string organisation_id = string_field(context.body, "organisationId");
  // Answered like an unknown organisation, without asking the database.
  if (organisation_id.empty()) {
    return failure(404, text::kOrganisationNotFound);
  }
  const std::string message = trimmed(string_field(context.body, "message"));
  // Measured after trimming, so blanks around the message do not count towards the 1000.
  if (character_count(message) > kMaxMessageCharacters) {
    return failure(400, text::kMessageTooLong);
  }
  // An empty message is passed on as no value, not as an empty string.
  auto outcome = deps.storage.apply_to_join(
      organisation_id, context.user->id,
      message.empty() ? std::nullopt : std::optional<std::string>(message));
  if (!outcome) {
    return internal_error(deps.log, "applying to join", outcome.error());
  }
  // A failed Result has already become a 500 above; these outcomes are the normal answers. Only
  // applied leaves the switch and reaches the success reply, so a new outcome needs its own case
  // or it would be reported as success.
  switch (*outcome) {
    case JoinOutcome::organisation_not_found:
      return failure(404, text::kOrganisationNotFound);
    case JoinOutcome::already_member:
      return failure(400, text::kAlreadyMember);
    case JoinOutcome::already_pending:
      return failure(400, text::kAlreadyApplied);
    case JoinOutcome::applied:
      break;
  }
  return success();
}

Reply own_applications(const ApplicationRoutesDeps& deps, RequestContext& context) {
  auto found = deps.storage.list_applications_of(context.user->id);
  if (!found) {
    return internal_error(deps.log, "listing applications", found.error());
  }
  nlohmann::json applications = nlohmann::json::array();
  for (const Application& application : *found) {
    applications.push_back({{"id", application.id},
                            {"organisationName", application.organisation_name},
                            {"status", status_text(application.status)},
                            {"message", optional_text(application.message)},
                            {"adminResponse", optional_text(application.admin_response)},
                            {"dateCreated", application.created_at},
                            {"dateReviewed", optional_text(application.reviewed_at)}});
  }
  return success({{"applications", std::move(applications)}});
}

}  // namespace

// Each handler captures deps by value, because the routes outlive this call and the argument may
// be a temporary, as it is in Service::open. The handlers use context.user without testing it, so
// they rely on their routes being Access::signed_in.
std::vector<Route> application_routes(const ApplicationRoutesDeps& deps) {
  return {
      Route{"GET", "/api/organisations/search", Access::signed_in, std::nullopt, false,
            BodyKind::none, [deps](RequestContext& context) { return search(deps, context); }},
      Route{"POST", "/api/organisations/join", Access::signed_in, std::nullopt, false,
            BodyKind::json, [deps](RequestContext& context) { return join(deps, context); }},
      Route{"GET", "/api/user/applications", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return own_applications(deps, context); }},
  };
}

}  // namespace ostrel::service
