/*
 * Turns a request into a contract the caller may see, or into the reply that ends it. A handler
 * calls seen_contract first, since the editor check works on the viewer it returns. Event building
 * and body reading stand apart from that chain and touch no storage.
 */
#include "contracts/contract_settings_common.hpp"

#include "contracts/contract_forms.hpp"
#include "core/log.hpp"
#include "records/activity_writer.hpp"
#include "storage/contract_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

// The error's own message goes to the log, while the caller gets a fixed 500 text without the
// cause.
Reply contract_settings_error(const ContractSettingsRoutesDeps& deps, std::string_view what,
                              const Error& error) {
  deps.log.error("contract settings: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

SettingsStep<SeenContract> seen_contract(const ContractSettingsRoutesDeps& deps,
                                         const RequestContext& context) {
  ContractStore store(deps.storage);
  auto viewer = contract_viewer(store, context);
  if (!viewer) {
    return contract_settings_error(deps, "reading the viewer", viewer.error());
  }
  const std::string& contract_id = context.params.at("contractId");
  auto row = store.find(context.project->id, contract_id);
  if (!row) {
    return contract_settings_error(deps, "finding a contract", row.error());
  }
  // The outer result failing means the lookup broke (500); an empty inner value means no such
  // contract (404).
  if (!*row) {
    return failure(404, contract_text::kContractNotFound);
  }
  auto sight = contract_sight(store, *viewer, **row);
  if (!sight) {
    return contract_settings_error(deps, "checking a contract's visibility", sight.error());
  }
  // Same reply as for a missing row, so a caller can't learn that a hidden contract exists.
  if (!sight->visible) {
    return failure(404, contract_text::kContractNotFound);
  }
  return SeenContract{std::move(*viewer), *sight, std::move(**row)};
}

// An empty result means carry on. The first failed check picks the message: a partner in an
// archived project is told about the host rule, not the archive.
std::optional<Reply> refuse_unless_host_editor(const SeenContract& seen, std::string_view what) {
  if (!seen.viewer.is_host) {
    return failure(403, "Only the host organisation can " + std::string(what));
  }
  if (!seen.viewer.can_edit) {
    return failure(403, text::kNoPermission);
  }
  if (seen.viewer.archived) {
    return failure(403, text::kProjectArchived);
  }
  return std::nullopt;
}

ContractEvent contract_event(const RequestContext& context, const std::string& contract_id,
                             std::string event_type, nlohmann::json payload) {
  ContractEvent event;
  event.contract_id = contract_id;
  // Taken from the project, not from the acting user.
  event.organisation_id = context.project->organisation_id;
  event.project_id = context.project->id;
  event.event_type = std::move(event_type);
  event.payload = std::move(payload);
  event.user_id = context.user->id;
  event.user_name = writer_name(*context.user);
  return event;
}

// Test the optional before the string: {"a": null} gives a present, empty string for "a", {"a": 5}
// gives nullopt, as does a body that is an array.
std::optional<std::string> body_text(const nlohmann::json& body, std::string_view name) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto found = body.find(name);
  if (found == body.end() || found->is_null()) {
    return std::string();
  }
  if (!found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace ostrel::service
