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

// A verified user with an own host organisation (full organisation permissions) and a live
// session.
TestAccount make_account(Storage& storage, Sessions& sessions, const std::string& email);

Project make_project(Storage& storage, const Organisation& organisation, const std::string& name);

// Adds the user to the project; every project permission unless a set is given.
void add_to_project(Storage& storage, const Project& project, const User& user,
                    const nlohmann::json& permissions = full_project_permissions());

}  // namespace ostrel::service::testing
