#pragma once

// The mail to someone put on a project before they have an account: who invited them, to
// which project and organisation, and a sign-up link that brings them back to the project.

#include <string>
#include <string_view>

#include "mail/mail_message.hpp"

namespace ostrel::service {

struct Invitation {
  std::string to;
  std::string inviter_name;
  std::string project_name;
  std::string organisation_name;  // the one they are on the project for
  std::string origin;             // of the links
  std::string organisation_id;    // of the project
  std::string project_id;
};

// The path the sign-up link returns to once the account is made.
std::string invitation_return_path(const Invitation& invitation);

MailMessage invitation_mail(const Invitation& invitation);

}  // namespace ostrel::service
