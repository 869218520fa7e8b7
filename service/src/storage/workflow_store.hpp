#pragma once

// The SQL of approval workflows, over the storage module's connection pool: templates and their
// project switches, instances with their steps, responses and activities. Every change to an
// instance reads and writes it inside one write transaction, so two decisions on the same step
// never both count.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/workflow_rows.hpp"

namespace ostrel::service {

class Storage;
class ConnectionPool;
namespace sqlite {
class Connection;
}

enum class WorkflowWrite { done, id_taken, already_active };

class WorkflowStore {
 public:
  explicit WorkflowStore(Storage& storage);

  // Templates. Reviewer names are read with the template.
  // id_taken when a template with that id exists.
  Result<WorkflowWrite> create_template(const WorkflowTemplate& workflow_template);
  Result<std::optional<WorkflowTemplate>> find_template(const std::string& id);
  // The organisation's templates (no project), each with the project's switch when a project is
  // named, then that project's own templates; each group by name. A type narrows both.
  Result<std::vector<WorkflowTemplate>> list_templates(
      const std::string& organisation_id, const std::optional<std::string>& project_id,
      const std::optional<std::string>& template_type);
  // Name, description, type and steps; false when the template does not exist.
  Result<bool> update_template(const WorkflowTemplate& workflow_template);
  Result<bool> delete_template(const std::string& id);
  Result<void> set_template_active(const std::string& template_id, const std::string& project_id,
                                   bool active);

  // Instances. already_active when the record has a running workflow.
  Result<WorkflowWrite> create_instance(const WorkflowInstance& instance);
  Result<std::optional<WorkflowInstance>> find_instance(const std::string& id);
  // The record's newest instance.
  Result<std::optional<WorkflowInstance>> find_record_instance(const std::string& project_id,
                                                               const std::string& record_kind,
                                                               const std::string& record_id);
  // Oldest first.
  Result<std::vector<WorkflowInstance>> list_active_instances(const std::string& project_id);
  // Reads the instance and asks `plan` for the change, then applies it, all in one write
  // transaction; the instance as it is afterwards. Nothing when there is no such instance;
  // unchanged when `plan` answers nothing.
  Result<std::optional<WorkflowInstance>> update_instance(
      const std::string& id,
      const std::function<std::optional<WorkflowChange>(const WorkflowInstance&)>& plan);
  // Every instance of a record (for a record that is deleted); how many there were.
  Result<std::int64_t> delete_record_instances(const std::string& project_id,
                                               const std::string& record_kind,
                                               const std::string& record_id);

  // The same writes on a connection inside a transaction someone else holds (the demo set-up).
  static Result<void> insert_template(sqlite::Connection& connection,
                                      const WorkflowTemplate& workflow_template);
  static Result<void> insert_activation(sqlite::Connection& connection,
                                        const std::string& template_id,
                                        const std::string& project_id, bool active);

 private:
  ConnectionPool& pool_;
};

}  // namespace ostrel::service
