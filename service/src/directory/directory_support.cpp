/*
 * Helpers shared by the directory's route handlers. Some give a finished reply, logging a storage
 * error or refusing a template, so the handler can return it as it is. The others prepare data or
 * queue the invitation mail and leave replying to the caller.
 */
#include "directory/directory_support.hpp"

#include "auth/session_reply.hpp"
#include "core/log.hpp"
#include "directory/invitation_mail.hpp"
#include "mail/outbox.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

Reply directory_error(const DirectoryRoutesDeps& deps, std::string_view what, const Error& error) {
  // The details go to the log only; the client gets the general text.
  deps.log.error("directory: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

std::optional<Reply> refuse_project_template(const DirectoryRoutesDeps& deps,
                                             const std::string& organisation_id,
                                             const std::string& template_id) {
  auto templates = deps.storage.list_permission_templates(organisation_id);
  if (!templates) {
    return directory_error(deps, "listing templates", templates.error());
  }
  for (const PermissionTemplate& found : *templates) {
    // A template of another scope is refused just like an unknown id, with the same 400.
    if (found.id == template_id && found.scope == TemplateScope::project) {
      return std::nullopt;
    }
  }
  return failure(400, text::kTemplateNotFound);
}

std::map<std::string, Organisation> organisations_by_id(
    const std::vector<ProjectOrganisation>& companies) {
  std::map<std::string, Organisation> by_id;
  for (const ProjectOrganisation& company : companies) {
    // emplace keeps the first entry if an organisation id comes twice.
    by_id.emplace(company.organisation.id, company.organisation);
  }
  return by_id;
}

// The request must have a signed-in user, as context.user is dereferenced unchecked. A failed send
// is returned without being logged.
Result<void> invite_to_project(const DirectoryRoutesDeps& deps, const RequestContext& context,
                               const Project& project, const std::string& email,
                               const std::string& organisation_name) {
  const User& caller = *context.user;
  std::string inviter = caller.first_name;
  // First name "Ann" and last name "Lee" give "Ann Lee", and "Lee" alone gets no leading space.
  // When both are empty the caller's address stands in for the name.
  if (!caller.last_name.empty()) {
    inviter += (inviter.empty() ? "" : " ") + caller.last_name;
  }
  Invitation invitation;
  invitation.to = email;
  invitation.inviter_name = inviter.empty() ? caller.email : inviter;
  invitation.project_name = project.name;
  invitation.organisation_name = organisation_name;
  invitation.origin = link_origin(context, deps.origins);
  invitation.organisation_id = project.organisation_id;
  invitation.project_id = project.id;
  auto sent = deps.outbox.send(invitation_mail(invitation));
  if (!sent) {
    return sent.error();
  }
  return {};
}

std::string counted(std::size_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace ostrel::service
