#pragma once

// The world the commercial settings tests share. Alice runs organisation A and its project P;
// Bob is a plain member of A and of P (no right to manage tools); Carol runs organisation B and
// its project Q.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {

class SettingsWorld : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  Project p = make_project(server.storage(), alice.organisation, "Harbour Tower");
  Project q = make_project(server.storage(), carol.organisation, "Ridge Road");

  void SetUp() override;

  const std::string& a() const { return alice.organisation.id; }
  const std::string& b() const { return carol.organisation.id; }

  ApiReply call(const std::string& method, const std::string& path, const nlohmann::json& body,
                const TestAccount& who);
  // POSTs the body and answers the id of what the reply holds under `key` ("" on failure,
  // reported as a test failure).
  std::string create(const std::string& path, const nlohmann::json& body, const std::string& key,
                     const TestAccount& who);
  // GET /api/project/{organisation}/{project}/tools/{page} as Alice.
  nlohmann::json project_page(const std::string& page);
  // GET /api/organisation/{A}/tools as Alice.
  nlohmann::json organisation_tools();
};

// The entry of `list` with that id (null when it is not there).
nlohmann::json entry_with_id(const nlohmann::json& list, const std::string& id);

}  // namespace ostrel::service::testing
