#pragma once

// Who may see and change a contract. The register, every page-data call and every write ask
// here first, so a contract hidden from someone is hidden the same way everywhere (register,
// pages, attachments, references, workflows).
//
// The host side is the project's own organisation (a project membership without an
// organisation, or naming the project's organisation); anyone else in the project is a partner.
// - Host members holding `can_view_contracts` see every contract that is not private; a private
//   one only when they administer the project, created it or are one of its contacts.
// - Partners holding `can_view_contracts` see a contract only when cross-organisation access is
//   on and their organisation has an access policy on it (a private one only as a contact);
//   money fields only when that policy lets them view financials.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ostrel/result.hpp"
#include "storage/contract_rows.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class ContractStore;
struct RequestContext;

struct ContractViewer {
  std::string user_id;
  std::string project_id;
  bool is_host = false;
  bool is_project_admin = false;
  // The partner's organisation; empty for the host side.
  std::string organisation_id;
  bool can_view = false;    // can_view_contracts
  bool can_create = false;  // can_create_contracts
  bool can_edit = false;    // can_edit_contracts
  bool can_delete = false;  // can_delete_contracts
  bool archived = false;    // the project is archived: nobody writes
};

struct ContractSight {
  bool visible = false;
  bool financials = false;              // money fields may be sent
  bool can_edit = false;                // host, can_edit_contracts, live project
  bool can_manage_attachments = false;  // host editor, or a partner whose policy allows it
  bool can_submit_claims = false;
  bool can_submit_variations = false;
};

// The caller as the contract rules see them, from the route's user, project and permissions.
Result<ContractViewer> contract_viewer(ContractStore& store, const RequestContext& context);
// The same from the pieces (the user's permission set in that project).
Result<ContractViewer> contract_viewer(ContractStore& store, const Project& project,
                                       const User& user, const nlohmann::json& permissions);

// What the viewer may do with one contract of the viewer's project.
// Invisible when the contract is not one of the viewer's project's.
Result<ContractSight> contract_sight(ContractStore& store, const ContractViewer& viewer,
                                     const std::string& contract_id);
// The same for a row already read.
Result<ContractSight> contract_sight(ContractStore& store, const ContractViewer& viewer,
                                     const ContractRow& contract);
// The rule itself, from what the store answered: whether the viewer is one of the contract's
// contacts and their organisation's policy on it.
ContractSight sight_of(const ContractViewer& viewer, const ContractRow& contract, bool is_contact,
                       const std::optional<PolicyFlags>& policy);

}  // namespace ostrel::service
