#pragma once

// The world the contract tests share. Alice runs the host organisation A and its project P
// (project administrator); Bob is a plain member of A on P (he may only view contracts); Erin of
// A may view and create contracts on P; Frank belongs to A and to the partner organisation B and
// is on P for A. Carol runs B and is on P for B (a partner, viewing only). P has its own contract
// types (SC, HC, ...) and statuses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {

class ContractsWorld : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  TestAccount carol = make_account(server.storage(), server.sessions(), "carol@example.com");
  TestAccount erin = make_account(server.storage(), server.sessions(), "erin@example.com");
  TestAccount frank = make_account(server.storage(), server.sessions(), "frank@example.com");
  Project p = make_project(server.storage(), alice.organisation, "Harbour Tower");
  std::string subcontract_type;  // prefix SC
  std::string status;            // any active status
  std::string carol_membership;  // Carol's membership of B (a contact id)
  std::string frank_membership;  // Frank's membership of B

  void SetUp() override;

  const std::string& a() const { return alice.organisation.id; }
  const std::string& b() const { return carol.organisation.id; }

  // /api/project/{A}/{P}/contracts/{rest}
  std::string page(const std::string& rest) const;
  // /api/contracts/{A}/{P}/{contractId}{rest}
  std::string record(const std::string& contract_id, const std::string& rest = "") const;

  // A valid creation body for a subcontract with B and Carol as its contact.
  nlohmann::json contract_body(const std::string& title = "Concrete works") const;
  // Creates the contract as `who` and answers its id ("" on failure, reported).
  std::string create(const nlohmann::json& body, const TestAccount& who);
  std::string create(const TestAccount& who) { return create(contract_body(), who); }
};

}  // namespace ostrel::service::testing
