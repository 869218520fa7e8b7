/*
 * Creates accounts, projects and memberships by calling storage and sessions directly, with no
 * HTTP request involved. Each step goes through must(), which turns a failed result into an
 * exception, so a broken setup stops the test at once instead of causing confusing failures later.
 */
#include "support/accounts.hpp"

#include <stdexcept>

namespace ostrel::service::testing {

namespace {

// Returns the value or throws, with the name of the failed step in front of the error message.
template <class T>
T must(Result<T> result, const char* what) {
  if (!result) {
    throw std::runtime_error(std::string(what) + ": " + result.error().message);
  }
  return std::move(*result);
}

// Separate overload because a Result<void> has no value to move out.
void must(Result<void> result, const char* what) {
  if (!result) {
    throw std::runtime_error(std::string(what) + ": " + result.error().message);
  }
}

}  // namespace

std::string TestAccount::cookie() const {
  return std::string(kSessionCookieName) + "=" + session_token;
}

TestAccount make_account(Storage& storage, Sessions& sessions, const std::string& email,
                         AccountType type) {
  TestAccount account;
  // Comes first because the user and the membership both need the organisation's id.
  account.organisation =
      must(storage.create_organisation(email + " organisation", type, nlohmann::json::object()),
           "create organisation");
  NewUser user;
  user.email = email;
  user.first_name = "Test";
  user.last_name = "User";
  user.verified = true;
  user.organisation_id = account.organisation.id;
  account.user = must(storage.create_user(user), "create user");
  // Setting organisation_id on the user is not relied on for rights; the administrator template is
  // given here.
  must(storage.put_organisation_member_as(account.organisation.id, account.user.id,
                                          TemplateKind::administrator),
       "add organisation member");
  // The token has to be kept now: the database stores only its hash, so it cannot be read back
  // later.
  account.session_token = must(sessions.start(account.user.id), "start session").token;
  return account;
}

Project make_project(Storage& storage, const Organisation& organisation, const std::string& name) {
  return must(storage.create_project(organisation.id, name, nlohmann::json::object()),
              "create project");
}

void add_to_project(Storage& storage, const Project& project, const User& user, TemplateKind kind) {
  must(storage.put_project_member_as(project.id, user.id, kind), "add project member");
}

void add_to_project(Storage& storage, const Project& project, const User& user,
                    const nlohmann::json& permissions) {
  must(storage.put_project_member(project.id, user.id, permissions), "add project member");
}

}  // namespace ostrel::service::testing
