#pragma once

// A contract's settings tab, attachments, references, execution workflow decisions, and the
// organisation users and template activation the contract pages call.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct ContractSettingsRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> contract_settings_routes(const ContractSettingsRoutesDeps& deps);

}  // namespace ostrel::service
