#pragma once

// Approval workflow templates belong to the workflows module; the settings pages and the active
// settings of a project carry them through these two calls.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/rows.hpp"
#include "workflows/workflow_templates.hpp"

namespace ostrel::service {

class Storage;

// The organisation's templates (with the project's switch when a project is named) and the
// project's own.
Result<WorkflowTemplateLists> workflow_templates_for(Storage& storage,
                                                     const std::string& organisation_id,
                                                     const std::optional<std::string>& project_id);

// The templates the project may start workflows from.
Result<std::vector<WorkflowTemplate>> active_workflow_templates_for(
    Storage& storage, const Project& project, const std::optional<std::string>& template_type);

}  // namespace ostrel::service
