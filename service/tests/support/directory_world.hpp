#pragma once

// The world the directory tests share. Alice runs the host organisation H and its project P
// ("Harbour Tower"); Bob, of his own organisation, is a plain project member of P; Carol runs
// another organisation and is nowhere on P. Alice has brought the guest organisation "Guest
// Concrete" onto P with its director Dan, who has not signed up yet.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {

class DirectoryWorld : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  Project p = make_project(server.storage(), alice.organisation, "Harbour Tower");
  std::string member_template;  // P's project "Member"
  std::string guest;            // "Guest Concrete"
  std::string dan;              // its director

  void SetUp() override;

  // /api/project/{H}/{P}/directory/{rest}
  std::string page(const std::string& rest) const;
  // /api/directory/{P}/users/{rest}
  std::string users(const std::string& rest) const;

  ApiReply create_and_add(const TestAccount& who, const std::string& email,
                          const std::string& organisation_id,
                          const std::string& first_name = "Nina");
  ApiReply create_with_director(const TestAccount& who, const std::string& name,
                                const std::string& business_number,
                                const std::string& director_email);
  // The organisationUserId of the user's membership of the organisation ("" when none).
  std::string membership_id(const std::string& organisation_id, const std::string& user_id);
  // The people table of P as Alice sees it.
  nlohmann::json people();
};

}  // namespace ostrel::service::testing
