/*
 * Forwards two calls to the workflows module with arguments, results and errors unchanged, so a
 * change in that module's functions can be absorbed here without touching the settings pages.
 */
#include "commercial_settings/workflow_link.hpp"

namespace ostrel::service {

Result<WorkflowTemplateLists> workflow_templates_for(Storage& storage,
                                                     const std::string& organisation_id,
                                                     const std::optional<std::string>& project_id) {
  return workflow_templates_json(storage, organisation_id, project_id);
}

Result<std::vector<WorkflowTemplate>> active_workflow_templates_for(
    Storage& storage, const Project& project, const std::optional<std::string>& template_type) {
  return active_workflow_templates(storage, project, template_type);
}

}  // namespace ostrel::service
