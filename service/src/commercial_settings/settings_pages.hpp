#pragma once

// The settings lists that pages load: the organisation tools layout's lists, and the project
// tool pages' data (budget codes, contract templates, procurement).

#include <nlohmann/json.hpp>
#include <string>

#include "ostrel/result.hpp"

namespace ostrel::service {

class Storage;

// contractTypes, contractStatuses, taxRates, complianceTypes, retentionDefaults (or null),
// workflowTemplates, costTypes, costCodes, procurementStatuses, procurementCategories: the
// organisation's templates.
Result<nlohmann::json> organisation_settings_json(Storage& storage,
                                                  const std::string& organisation_id);

}  // namespace ostrel::service
