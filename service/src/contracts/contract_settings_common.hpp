#pragma once

// What the settings tab's calls, the attachment and reference calls and the workflow decision
// call share: finding the contract the caller may see (404 "Contract not found" otherwise, the
// same wherever it is asked), the timeline event of a change, and how a failure is logged.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "contracts/contract_access.hpp"
#include "contracts/contract_settings_routes.hpp"
#include "http/envelope.hpp"
#include "http/route.hpp"
#include "storage/contract_rows.hpp"

namespace ostrel::service {

// A handler step: a value, or the reply that ends the request.
template <class T>
using SettingsStep = std::variant<T, Reply>;

struct SeenContract {
  ContractViewer viewer;
  ContractSight sight;
  ContractRow row;
};

Reply contract_settings_error(const ContractSettingsRoutesDeps& deps, std::string_view what,
                              const Error& error);

// The contract named by the path ({contractId}) when the caller may see it.
SettingsStep<SeenContract> seen_contract(const ContractSettingsRoutesDeps& deps,
                                         const RequestContext& context);

// "Only the host organisation can {what}" for a partner; no permission without the edit right.
std::optional<Reply> refuse_unless_host_editor(const SeenContract& seen, std::string_view what);

ContractEvent contract_event(const RequestContext& context, const std::string& contract_id,
                             std::string event_type, nlohmann::json payload);

// A member of the body as text: absent and null read as empty; anything else but text is none.
std::optional<std::string> body_text(const nlohmann::json& body, std::string_view name);

// The parts of contract_settings_routes, each in its own file.
std::vector<Route> contract_attachment_routes(const ContractSettingsRoutesDeps& deps);
std::vector<Route> contract_workflow_routes(const ContractSettingsRoutesDeps& deps);
std::vector<Route> organisation_users_routes(const ContractSettingsRoutesDeps& deps);

}  // namespace ostrel::service
