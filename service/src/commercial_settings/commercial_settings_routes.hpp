#pragma once

// The commercial settings: budget codes (cost types and the cost code tree), contract settings
// (contract types, statuses, tax rates, compliance document types, retention defaults) and
// procurement settings (statuses and categories). An organisation keeps templates; a project
// switches templates on, adds entries of its own and may override the retention defaults.
// Template writes take the organisation's `tools`/`can_manage_tools`, project writes the
// project's (and a project that is not archived); an entry is only ever reached through its own
// organisation or project.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct CommercialSettingsRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> commercial_settings_routes(const CommercialSettingsRoutesDeps& deps);

// The parts of it, each in its own file.
std::vector<Route> budget_code_routes(const CommercialSettingsRoutesDeps& deps);
std::vector<Route> contract_settings_routes(const CommercialSettingsRoutesDeps& deps);
std::vector<Route> procurement_settings_routes(const CommercialSettingsRoutesDeps& deps);
std::vector<Route> settings_page_routes(const CommercialSettingsRoutesDeps& deps);

}  // namespace ostrel::service
