/*
 * Works out what one user may do with one contract, in two stages. contract_viewer gathers what
 * holds for the whole project: side, permissions and archive state. contract_sight then fetches
 * the contact and policy facts for a single contract and passes them to sight_of, which decides
 * without touching the store. Flags start false and are only raised, so an early return means no
 * access, while a failed store read is returned as an error and not as a refusal.
 */
#include "contracts/contract_access.hpp"

#include "access/permissions.hpp"
#include "http/route.hpp"
#include "storage/contract_store.hpp"

namespace ostrel::service {

Result<ContractViewer> contract_viewer(ContractStore& store, const Project& project,
                                       const User& user, const nlohmann::json& permissions) {
  ContractViewer viewer;
  viewer.user_id = user.id;
  viewer.project_id = project.id;
  auto side = store.member_side(project.id, user.id);
  if (!side) {
    return side.error();
  }
  // A side without an organisation id is the host's. Partners carry theirs, which later selects
  // the policy to read.
  viewer.is_host = !side->organisation_id.has_value();
  viewer.organisation_id = side->organisation_id.value_or(std::string());
  viewer.is_project_admin = side->is_project_admin;
  viewer.can_view = holds_permission(permissions, "contracts", "can_view_contracts");
  viewer.can_create = holds_permission(permissions, "contracts", "can_create_contracts");
  viewer.can_edit = holds_permission(permissions, "contracts", "can_edit_contracts");
  viewer.can_delete = holds_permission(permissions, "contracts", "can_delete_contracts");
  viewer.archived = project.archived_at.has_value();
  return viewer;
}

Result<ContractViewer> contract_viewer(ContractStore& store, const RequestContext& context) {
  // The default viewer has can_view false, so a request without a user or project sees no
  // contract.
  if (!context.user || !context.project) {
    return ContractViewer{};
  }
  return contract_viewer(store, *context.project, *context.user, context.permissions);
}

ContractSight sight_of(const ContractViewer& viewer, const ContractRow& contract, bool is_contact,
                       const std::optional<PolicyFlags>& policy) {
  ContractSight sight;
  if (!viewer.can_view) {
    return sight;
  }
  // Hosts need no policy: a visible contract shows its money, and the write flags all follow
  // can_edit. In an archived project they are false even for an administrator.
  if (viewer.is_host) {
    sight.visible = !contract.is_private || viewer.is_project_admin ||
                    contract.created_by == viewer.user_id || is_contact;
    if (!sight.visible) {
      return sight;
    }
    sight.financials = true;
    sight.can_edit = viewer.can_edit && !viewer.archived;
    sight.can_manage_attachments = sight.can_edit;
    sight.can_submit_claims = sight.can_edit;
    sight.can_submit_variations = sight.can_edit;
    return sight;
  }
  // Policies only count while cross-organisation access is on.
  if (!contract.cross_organisation_access_enabled || !policy ||
      (contract.is_private && !is_contact)) {
    return sight;
  }
  // can_edit stays false for partners. With a policy allowing financials and claims on an archived
  // project, financials is true but can_submit_claims is false.
  sight.visible = true;
  sight.financials = policy->can_view_financials;
  sight.can_manage_attachments = policy->can_manage_attachments && !viewer.archived;
  sight.can_submit_claims = policy->can_submit_claims && !viewer.archived;
  sight.can_submit_variations = policy->can_submit_variations && !viewer.archived;
  return sight;
}

Result<ContractSight> contract_sight(ContractStore& store, const ContractViewer& viewer,
                                     const ContractRow& contract) {
  if (!viewer.can_view) {
    return ContractSight{};
  }
  bool contact = false;
  // For a host viewing a contract that is not private, sight_of ignores the contact flag, so the
  // lookup is skipped.
  if (contract.is_private || !viewer.is_host) {
    auto found = store.is_contact(contract.id, viewer.user_id);
    if (!found) {
      return found.error();
    }
    contact = *found;
  }
  std::optional<PolicyFlags> policy;
  if (!viewer.is_host && contract.cross_organisation_access_enabled) {
    auto found = store.policy_for(contract.id, viewer.organisation_id);
    if (!found) {
      return found.error();
    }
    policy = std::move(*found);
  }
  return sight_of(viewer, contract, contact, policy);
}

Result<ContractSight> contract_sight(ContractStore& store, const ContractViewer& viewer,
                                     const std::string& contract_id) {
  auto found = store.find(viewer.project_id, contract_id);
  if (!found) {
    return found.error();
  }
  if (!*found) {
    return ContractSight{};
  }
  return contract_sight(store, viewer, **found);
}

}  // namespace ostrel::service
