/*
 * Builds the plain-text invitation mail with its sign-up link. The link carries the invited
 * address and, as returnTo, the path of the project's dashboard.
 */
#include "directory/invitation_mail.hpp"

#include "auth/account_mail.hpp"
#include "http/url.hpp"

namespace ostrel::service {

namespace {

// Names typed by people go into a header line: no line breaks may reach it.
std::string one_line(std::string_view text) {
  std::string line;
  for (const char c : text) {
    // Each character is replaced singly, so a "\r\n" pair becomes two spaces.
    line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
  return line;
}

}  // namespace

std::string invitation_return_path(const Invitation& invitation) {
  return "/" + percent_encode(invitation.organisation_id) + "/" +
         percent_encode(invitation.project_id) + "/dashboard";
}

MailMessage invitation_mail(const Invitation& invitation) {
  // The ids are encoded twice, once inside the path and again with the whole path as a query
  // value. Decoding the query once thus gives back a path whose ids are still encoded.
  const std::string link = invitation.origin +
                           "/auth?mode=signup&email=" + percent_encode(invitation.to) +
                           "&returnTo=" + percent_encode(invitation_return_path(invitation));
  std::string text =
      invitation.inviter_name + " has added you to the project \"" + invitation.project_name + "\"";
  if (!invitation.organisation_name.empty()) {
    text += " for " + invitation.organisation_name;
  }
  text += " on Ostrel.\n\nCreate your account with this email address to open the project:\n\n" +
          link +
          "\n\nUntil you sign up nobody can sign in as you. If you did not expect this "
          "invitation, you can ignore this message.\n";
  // Only the subject needs one_line; in the body the project name stands as typed.
  return MailMessage{std::string(kAccountMailSender),
                     {invitation.to},
                     "You have been invited to " + one_line(invitation.project_name) + " on Ostrel",
                     std::move(text),
                     std::nullopt};
}

}  // namespace ostrel::service
