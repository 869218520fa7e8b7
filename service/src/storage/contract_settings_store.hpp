#pragma once

// The SQL of a contract's settings tab: contacts, compliance requirements, partner access
// policies, flags, dates, retention, details and workflow templates. Every change is written
// together with its timeline event (an entry of the contract record's activity log) in one
// transaction, so the timeline never tells of a change that did not happen or misses one that
// did.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/connection_pool.hpp"
#include "storage/contract_rows.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

enum class ContractFlagColumn {
  is_private,
  email_notifications,
  cross_organisation_access,
  allow_claiming_unapproved_variations,
};

enum class PolicyColumn { view_financials, submit_claims, submit_variations, manage_attachments };

enum class WorkflowTemplateSlot { claim, variation, execution };

enum class DetailsWrite { done, missing, number_taken };

class ContractSettingsStore {
 public:
  explicit ContractSettingsStore(Storage& storage);

  // False when that person is already a contact.
  Result<bool> add_contact(const std::string& contract_id,
                           const std::string& organisation_member_id, const std::string& user_id,
                           const ContractEvent& event);
  Result<bool> remove_contact(const std::string& contract_id, const std::string& contact_id,
                              const ContractEvent& event);

  // False when the contract already requires that type.
  Result<bool> add_compliance(const std::string& contract_id, const std::string& compliance_type_id,
                              const ContractEvent& event);
  Result<bool> remove_compliance(const std::string& contract_id, const std::string& requirement_id,
                                 const ContractEvent& event);

  Result<bool> update_policy(const std::string& contract_id, const std::string& policy_id,
                             PolicyColumn column, bool value, const ContractEvent& event);

  // With `policy_for` (cross-organisation access switched on with a contracted organisation),
  // that organisation gets its policy (financials and claims allowed) unless it has one.
  Result<void> set_flag(const std::string& contract_id, ContractFlagColumn column, bool value,
                        const std::optional<std::string>& policy_for, const ContractEvent& event);

  // The four dates of the row.
  Result<void> update_dates(const ContractRow& row, const ContractEvent& event);
  // The eight retention columns of the row.
  Result<void> update_retention(const ContractRow& row, const ContractEvent& event);
  // The overview columns of the row. A number another contract of the project holds (in any
  // letter case) is refused; a new contracted organisation takes the previous organisation's
  // contacts off the contract in the same transaction.
  Result<DetailsWrite> update_details(const ContractRow& row, const ContractEvent& event);
  // The contract's attachments live on its record; each change writes its timeline event.
  Result<Attachment> add_attachment(const Attachment& attachment, const ContractEvent& event);
  // Removes a stored-file attachment (`reference` false) or a reference (true) of the contract;
  // nothing when it has no such attachment.
  Result<std::optional<Attachment>> remove_attachment(
      const std::string& contract_id, const std::string& attachment_id, bool reference,
      const std::function<ContractEvent(const Attachment&)>& event_for);

  Result<void> set_workflow_template(const std::string& contract_id, WorkflowTemplateSlot slot,
                                     const std::optional<std::string>& template_id,
                                     const ContractEvent& event);

 private:
  ConnectionPool& pool_;
};

}  // namespace ostrel::service
