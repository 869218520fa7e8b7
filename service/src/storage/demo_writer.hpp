#pragma once

// The writes the demo set-up makes, all inside the one transaction the storage module holds
// open for it (Storage::build_demo_workspace), so a failed set-up leaves nothing behind.

#include <string>

#include "ostrel/result.hpp"
#include "storage/contract_rows.hpp"
#include "storage/directory_rows.hpp"
#include "storage/program_rows.hpp"
#include "storage/rows.hpp"
#include "storage/settings_rows.hpp"
#include "storage/workflow_rows.hpp"

namespace ostrel::service {

class DemoWriter {
 public:
  virtual ~DemoWriter() = default;

  virtual Result<Organisation> create_organisation(const NewOrganisation& organisation) = 0;
  // Fails when the e-mail is taken.
  virtual Result<User> create_user(const NewUser& user) = 0;
  virtual Result<void> put_organisation_member(const std::string& organisation_id,
                                               const std::string& user_id,
                                               const nlohmann::json& permissions) = 0;
  // Adds the member naming the organisation's built-in template of that kind.
  virtual Result<void> put_organisation_member_as(const std::string& organisation_id,
                                                  const std::string& user_id,
                                                  TemplateKind kind) = 0;
  virtual Result<Project> create_project(const std::string& organisation_id,
                                         const std::string& name, const nlohmann::json& fields) = 0;
  virtual Result<void> put_project_member(const std::string& project_id, const std::string& user_id,
                                          const nlohmann::json& permissions) = 0;
  // Adds the member naming the project "Administrator" or "Member" of its organisation.
  virtual Result<void> put_project_member_as(const std::string& project_id,
                                             const std::string& user_id, TemplateKind kind) = 0;
  // Records that the project member is there for another organisation (a partner's person).
  virtual Result<void> set_project_member_organisation(const std::string& project_id,
                                                       const std::string& user_id,
                                                       const std::string& organisation_id) = 0;
  // Brings the organisation onto the project's directory.
  virtual Result<void> add_project_organisation(const std::string& project_id,
                                                const std::string& organisation_id) = 0;
  // The group and its members (those of them who are on its project).
  virtual Result<DistributionGroup> create_distribution_group(const DistributionGroup& group) = 0;
  virtual Result<Record> create_record(const NewRecord& record) = 0;
  virtual Result<std::string> next_number(const std::string& project_id, const std::string& prefix,
                                          int width) = 0;
  // Makes the organisation the user's active one unless the user already has one.
  virtual Result<void> activate_organisation_if_none(const std::string& user_id,
                                                     const std::string& organisation_id) = 0;
  // True when the user has a demo workspace already (another set-up may have just made one).
  virtual Result<bool> has_demo_workspace(const std::string& user_id) = 0;
  // A whole program (calendars, exceptions, tasks, dependencies) with the ids it carries.
  virtual Result<void> create_program(const ProgramModel& program) = 0;
  // A workflow template; `active_in_project` switches an organisation template on there.
  virtual Result<void> create_workflow_template(
      const WorkflowTemplate& workflow_template,
      const std::optional<std::string>& active_in_project) = 0;
  // The organisation's commercial settings templates, all of them switched on in the project.
  virtual Result<void> create_commercial_settings(const SettingsSeed& seed) = 0;
  // A sample contract with its lines, contacts, policies, claims and variations.
  virtual Result<ContractRow> create_contract(const ContractSeed& seed) = 0;
};

}  // namespace ostrel::service
