/*
 * Each check here has three possible outcomes: an error when a lookup failed, a Refusal with an
 * HTTP status, or an empty optional, meaning the caller may go on. authorise settles the session
 * first and puts the user into the context, then hands over to the organisation or project check,
 * both of which rely on that user being set. Those two write the organisation, project and
 * permissions into the context only once their last check has passed. check_owner_access stands
 * apart: it takes the user and the owner's ids as arguments and touches no context.
 */
#include "access/authoriser.hpp"

#include "access/sessions.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

using Outcome = Result<std::optional<Refusal>>;

Outcome refuse(int status, std::string_view message) {
  return std::optional<Refusal>(Refusal{status, std::string(message)});
}

// An empty optional inside a successful Result means allowed, so callers test the Result for an
// error first and the optional for a refusal second.
Outcome allow() { return std::optional<Refusal>(); }

}  // namespace

Outcome Authoriser::authorise(const Route& route, RequestContext& context,
                              const std::optional<std::string>& session_token) const {
  // Open routes return before the token is looked at, so context.user is not filled in here even
  // when the caller has a live session.
  if (route.access == Access::anyone) {
    return allow();
  }
  if (!session_token) {
    return refuse(401, text::kNotSignedIn);
  }
  auto signed_in = sessions_.resume(*session_token);
  if (!signed_in) {
    return signed_in.error();
  }
  if (!*signed_in) {
    return refuse(401, text::kNotSignedIn);
  }
  // Must be set before the switch, since both checks dereference context.user.
  context.user = (*signed_in)->user;

  switch (route.access) {
    case Access::organisation_member:
      return authorise_organisation(route, context);
    case Access::project_member:
      // Only an absent projectId takes the fallback; one that is present but empty goes on to
      // authorise_project and gets a 400.
      if (!context.named_value("projectId") && route.own_organisation_when_unnamed) {
        return authorise_organisation(route, context);
      }
      return authorise_project(route, context);
    // Levels without a case of their own, such as signed_in, need only the live session found
    // above. A new level that asks for more has to get its own case.
    default:
      return allow();
  }
}

Outcome Authoriser::authorise_organisation(const Route& route, RequestContext& context) const {
  std::optional<std::string> organisation_id = context.named_value("organisationId");
  if (!organisation_id && route.own_organisation_when_unnamed) {
    // The user's own organisation still goes through the lookup and membership check below. A user
    // without one gets a 403 and not the 400, because on such a route the id was never required.
    organisation_id = context.user->organisation_id;
    if (!organisation_id) {
      return refuse(403, text::kNotOrganisationMember);
    }
  }
  if (!organisation_id || organisation_id->empty()) {
    return refuse(400, "organisationId is required");
  }
  auto organisation = storage_.find_organisation(*organisation_id);
  if (!organisation) {
    return organisation.error();
  }
  if (!*organisation) {
    return refuse(404, "Organisation not found");
  }
  auto membership = storage_.find_organisation_member(*organisation_id, context.user->id);
  if (!membership) {
    return membership.error();
  }
  if (!*membership) {
    return refuse(403, text::kNotOrganisationMember);
  }
  // A project route without a project falls back to the organisation; its permission codes
  // name project modules, so only organisation routes check codes here.
  if (route.access == Access::organisation_member && route.permission &&
      !holds_permission((*membership)->permissions, route.permission->module,
                        route.permission->code)) {
    return refuse(403, text::kNoPermission);
  }
  // The moves come last because the permission check still reads the membership, and because a
  // refusal must not leave a half-filled context.
  context.organisation = std::move(**organisation);
  context.permissions = std::move((*membership)->permissions);
  return allow();
}

Outcome Authoriser::authorise_project(const Route& route, RequestContext& context) const {
  const std::optional<std::string> project_id = context.named_value("projectId");
  if (!project_id || project_id->empty()) {
    return refuse(400, "projectId is required");
  }
  auto project = storage_.find_project(*project_id);
  if (!project) {
    return project.error();
  }
  const std::optional<std::string> organisation_id = context.named_value("organisationId");
  // A project of another organisation is answered exactly like an unknown one: if the request
  // names organisation A and the project belongs to B, the reply is the same 404.
  if (!*project || (organisation_id && (*project)->organisation_id != *organisation_id)) {
    return refuse(404, "Project not found");
  }
  auto membership = storage_.find_project_member(*project_id, context.user->id);
  if (!membership) {
    return membership.error();
  }
  if (!*membership) {
    return refuse(403, text::kNotProjectMember);
  }
  if (route.permission && !holds_permission((*membership)->permissions, route.permission->module,
                                            route.permission->code)) {
    return refuse(403, text::kNoPermission);
  }
  // Archiving blocks only writes: a method that is_write_method does not count still passes, and
  // so does a write method on a route marked reads_only.
  if ((*project)->archived_at && is_write_method(route.method) && !route.reads_only) {
    return refuse(403, text::kProjectArchived);
  }
  // The id comes from the project row because the request may not name an organisation at all.
  auto organisation = storage_.find_organisation((*project)->organisation_id);
  if (!organisation) {
    return organisation.error();
  }
  if (!*organisation) {
    return refuse(404, "Organisation not found");
  }
  context.organisation = std::move(**organisation);
  context.project = std::move(**project);
  context.permissions = std::move((*membership)->permissions);
  return allow();
}

Outcome Authoriser::check_owner_access(const User& user, const std::string& organisation_id,
                                       const std::optional<std::string>& project_id,
                                       bool write) const {
  // With a project given, project membership alone decides and organisation_id is not consulted.
  if (project_id) {
    auto membership = storage_.find_project_member(*project_id, user.id);
    if (!membership) {
      return membership.error();
    }
    if (!*membership) {
      return refuse(404, text::kNotFound);
    }
    if (write) {
      auto project = storage_.find_project(*project_id);
      if (!project) {
        return project.error();
      }
      if (*project && (*project)->archived_at) {
        return refuse(403, text::kProjectArchived);
      }
    }
    return allow();
  }
  // `write` plays no part from here on, because the archived check applies to projects alone.
  auto membership = storage_.find_organisation_member(organisation_id, user.id);
  if (!membership) {
    return membership.error();
  }
  if (!*membership) {
    return refuse(404, text::kNotFound);
  }
  return allow();
}

}  // namespace ostrel::service
