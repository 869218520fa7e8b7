#pragma once

// The test-support API for people and places: tests that are not about signing in make users,
// organisations, projects, memberships and sessions straight through the storage module.

#include <string>

#include "access/permissions.hpp"
#include "access/sessions.hpp"
#include "storage/storage.hpp"

namespace ostrel::service::testing {

struct TestAccount {
  User user;
  Organisation organisation;  // the user's own host organisation
  std::string session_token;

  // The Cookie header value that signs this account in.
  std::string cookie() const;
};

// A verified user with an own organisation (a host unless told), holding its "Administrator"
// template, and a live session.
TestAccount make_account(Storage& storage, Sessions& sessions, const std::string& email,
                         AccountType type = AccountType::host);

Project make_project(Storage& storage, const Organisation& organisation, const std::string& name);

// Adds the user to the project with the built-in template of that kind (the organisation's
// project "Administrator" unless told).
void add_to_project(Storage& storage, const Project& project, const User& user,
                    TemplateKind kind = TemplateKind::administrator);
// Adds the user to the project with a set of its own, naming no template.
void add_to_project(Storage& storage, const Project& project, const User& user,
                    const nlohmann::json& permissions);

}  // namespace ostrel::service::testing
