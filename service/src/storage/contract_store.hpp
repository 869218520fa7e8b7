#pragma once

// The SQL of contracts, on the storage module's connection pool. A contract is created with its
// number, lines, contacts, compliance requirements and first timeline event in one write
// transaction; numbers come from the project's `contract:{PREFIX}` sequence in that same
// transaction, so parallel creations never share one. Every change that moves the contract's
// value recomputes `total_contract_value` in its own transaction.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/contract_rows.hpp"

namespace ostrel::service {

class Storage;
class ConnectionPool;
namespace sqlite {
class Connection;
}

// Where a project member stands: the organisation their membership names (nothing: the host
// side) and whether it uses the project's built-in "Administrator" template.
struct ContractMemberSide {
  std::optional<std::string> organisation_id;
  bool is_project_admin = false;
};

enum class ContractWrite { done, missing, number_taken };

struct ScheduleSave {
  ContractWrite outcome = ContractWrite::done;
  std::string total_contract_value;
};

class ContractStore {
 public:
  explicit ContractStore(Storage& storage);

  // Nothing when the contract is not one of the project's.
  Result<std::optional<ContractRow>> find(const std::string& project_id,
                                          const std::string& contract_id);
  // The project's contracts by number.
  Result<std::vector<ContractRow>> list(const std::string& project_id);

  // The membership's organisation id, or nothing for the host side (no organisation named).
  Result<std::optional<std::string>> member_organisation(const std::string& project_id,
                                                         const std::string& user_id);
  Result<ContractMemberSide> member_side(const std::string& project_id, const std::string& user_id);
  Result<bool> is_contact(const std::string& contract_id, const std::string& user_id);
  // The contracts of the project the user is a contact of.
  Result<std::vector<std::string>> contracts_with_contact(const std::string& project_id,
                                                          const std::string& user_id);
  Result<std::optional<PolicyFlags>> policy_for(const std::string& contract_id,
                                                const std::string& organisation_id);
  // Every policy of the project's contracts held by the organisation, by contract id.
  Result<std::map<std::string, PolicyFlags>> policies_of(const std::string& project_id,
                                                         const std::string& organisation_id);
  Result<std::vector<PolicyFlags>> list_policies(const std::string& contract_id);
  // Adds the organisation's policy on the contract, or sets the flags of the one it has.
  Result<void> put_policy(const PolicyFlags& policy);
  static Result<void> insert_policy(sqlite::Connection& connection, const PolicyFlags& policy);

  // A claim or variation of the contract (its project taken from the contract), with the
  // contract's total recomputed; the new id.
  Result<std::string> add_claim(const ClaimSeed& claim);
  Result<std::string> add_variation(const VariationSeed& variation);
  static Result<std::string> insert_claim(sqlite::Connection& connection, const ClaimSeed& claim);
  static Result<std::string> insert_variation(sqlite::Connection& connection,
                                              const VariationSeed& variation);
  // A sample contract with everything it carries (the demo set-up's transaction).
  static Result<ContractRow> insert_seed(sqlite::Connection& connection, const ContractSeed& seed);

  // Timeline.
  Result<void> add_event(const ContractEvent& event);
  // The same on a connection inside a transaction the caller holds.
  static Result<void> insert_event(sqlite::Connection& connection, const ContractEvent& event);
  // Newest first.
  Result<std::vector<ContractTimelineEntry>> timeline(const std::string& contract_id);

  // Sums the contract works and approved variations, stores and returns the new
  // `total_contract_value` ("-1500.00").
  Result<std::string> recompute_total(const std::string& contract_id);
  static Result<std::string> recompute_total(sqlite::Connection& connection,
                                             const std::string& contract_id);

  // Creation: the stored row (id, number, times filled in).
  Result<ContractRow> create(const NewContract& contract);
  static Result<ContractRow> insert_contract(sqlite::Connection& connection,
                                             const NewContract& contract);

  // Writes every column of the row but id, project, organisation, total, creator and creation
  // time (the number too: number_taken when another contract of the project has it), with the
  // event, in one transaction.
  Result<ContractWrite> update(const ContractRow& row, const ContractEvent& event);

  Result<std::vector<ContractScheduleItemRow>> list_items(const std::string& contract_id);
  // Replaces the lines (their totals recomputed here) and the total, with the event.
  Result<ScheduleSave> replace_items(const std::string& contract_id,
                                     const std::vector<ContractScheduleItemRow>& items,
                                     ContractEvent event);
  // Lines that progress claims have used; they cannot be removed.
  Result<std::vector<std::string>> claimed_item_ids(const std::string& contract_id);

  Result<std::vector<ContractContactRow>> list_contacts(const std::string& contract_id);
  Result<std::vector<ComplianceRequirementRow>> list_compliance(const std::string& contract_id);
  Result<std::vector<ApprovedVariationRow>> approved_variations(const std::string& contract_id);

  // The register's figures of every contract of the project, by contract id; `today` is
  // YYYY-MM-DD.
  Result<std::map<std::string, ContractFigures>> figures(const std::string& project_id,
                                                         const std::string& today);

  // Refused (nothing deleted) while the contract has approved claims or variations; otherwise
  // the contract's record goes (with the contract, its lines, attachments and timeline) and the
  // stored files it carried. The storage keys removed are answered through `removed_keys`.
  Result<ContractDeletion> delete_contract(const std::string& project_id,
                                           const std::string& contract_id,
                                           std::vector<std::string>* removed_keys = nullptr);

 private:
  ConnectionPool& pool_;
};

// Cents as decimal text with two places ("-1500.00").
std::string cents_text(std::int64_t cents);
// round2(quantity x rate) in cents; 0 when either is missing or 0.
std::int64_t line_total_cents(const std::optional<double>& quantity,
                              const std::optional<double>& rate);
std::int64_t to_cents(double amount);

}  // namespace ostrel::service
