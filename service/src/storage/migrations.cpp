/*
 * Brings a database's tables up to the newest schema by running, in order, the SQL scripts it does
 * not have yet. The current version is read from `schema_version`; each newer entry of the table
 * then gets its own write transaction holding the script, an optional C++ step for the data, and
 * the row that records the version. A failure therefore leaves the database at the last version
 * committed, and the next run picks up from there. The C++ steps work on the tables as they stand
 * at their own point in the sequence, just after their script, and report errors by returning them
 * to `migrate`.
 */
#include "storage/migrations.hpp"

#include <array>
#include <string>

#include "core/clock.hpp"
#include "storage/settings_seed.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

namespace {

// One step of the schema's history, kept as plain constants so that the whole list can be a
// constexpr array. An entry without a C++ step leaves `then` out and gets the null default, which
// `migrate` tests before calling. An entry with one, such as version 3, names the function after
// its script.
struct Migration {
  // Versions must rise along the array. `latest_schema_version` takes the last entry as the
  // highest, and `migrate` goes through the entries in array order, running those above the stored
  // version. An entry placed out of order would run before the tables it builds on, or make the
  // last entry understate the newest version.
  int version;
  // Several statements in one string literal, so the pointer stays valid for the life of the
  // program. Scripts that alter filled tables follow SQLite's limits on ADD COLUMN: a NOT NULL
  // column needs a default, hence the many `DEFAULT ''`, and a column cannot be added as UNIQUE,
  // hence the separate unique index on `organisation_members.id` once the rows there have their
  // ids.
  const char* script;
  // Data changes the script cannot express, run after it inside the same transaction.
  Result<void> (*then)(sqlite::Connection&) = nullptr;
};

// Declared ahead of the array because its entries take the addresses of these functions, while the
// bodies come after it. The first belongs to version 3 and the second to version 6; each counts on
// the columns and tables that the script of its own version has just made.
Result<void> adopt_permission_templates(sqlite::Connection& connection);
Result<void> adopt_directory_companies(sqlite::Connection& connection);

// Append new migrations at the end; never edit one that has shipped.
constexpr std::array kMigrations = {
    Migration{1, R"sql(
CREATE TABLE organisations (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  account_type TEXT NOT NULL CHECK (account_type IN ('host', 'guest')),
  settings TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(settings)),
  created_at TEXT NOT NULL
);

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE CHECK (email = lower(email)),
  password_hash TEXT,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  job_title TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  verified INTEGER NOT NULL DEFAULT 0 CHECK (verified IN (0, 1)),
  organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_user ON sessions(user_id);
CREATE INDEX sessions_expiry ON sessions(expires_at);

CREATE TABLE organisation_members (
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at TEXT NOT NULL,
  PRIMARY KEY (organisation_id, user_id)
) WITHOUT ROWID;
CREATE INDEX organisation_members_user ON organisation_members(user_id);

CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  archived_at TEXT,
  fields TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(fields)),
  created_at TEXT NOT NULL
);
CREATE INDEX projects_organisation ON projects(organisation_id);

CREATE TABLE project_members (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at TEXT NOT NULL,
  PRIMARY KEY (project_id, user_id)
) WITHOUT ROWID;
CREATE INDEX project_members_user ON project_members(user_id);

CREATE TABLE stored_files (
  key TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id),
  project_id TEXT REFERENCES projects(id),
  name TEXT NOT NULL,
  size INTEGER NOT NULL CHECK (size >= 0),
  content_type TEXT NOT NULL,
  created_at TEXT NOT NULL,
  uploader_id TEXT REFERENCES users(id) ON DELETE SET NULL
) WITHOUT ROWID;
CREATE INDEX stored_files_organisation ON stored_files(organisation_id);
CREATE INDEX stored_files_project ON stored_files(project_id);

CREATE TABLE records (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  organisation_id TEXT NOT NULL REFERENCES organisations(id),
  project_id TEXT REFERENCES projects(id),
  parent_id TEXT REFERENCES records(id) ON DELETE CASCADE,
  body TEXT NOT NULL CHECK (json_valid(body)),
  created_at TEXT NOT NULL,
  modified_at TEXT NOT NULL
);
CREATE INDEX records_project_kind ON records(project_id, kind);
CREATE INDEX records_organisation_kind ON records(organisation_id, kind);
CREATE INDEX records_parent ON records(parent_id);

CREATE TABLE sequences (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  prefix TEXT NOT NULL,
  next_number INTEGER NOT NULL CHECK (next_number >= 1),
  PRIMARY KEY (project_id, prefix)
) WITHOUT ROWID;

CREATE TABLE outbox (
  id TEXT PRIMARY KEY,
  sender TEXT NOT NULL,
  recipients TEXT NOT NULL,
  subject TEXT NOT NULL,
  file_name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX outbox_created ON outbox(created_at);
)sql"},
    // Accounts: verification, password reset, external sign-in, devices, the first-run profile,
    // organisation profiles and applications to join them, the demo workspace of each user.
    Migration{2, R"sql(
ALTER TABLE users ADD COLUMN date_of_birth TEXT;
ALTER TABLE users ADD COLUMN avatar_key TEXT;
ALTER TABLE users ADD COLUMN avatar_type TEXT;
ALTER TABLE users ADD COLUMN timezone TEXT;
ALTER TABLE users ADD COLUMN onboarding_completed INTEGER NOT NULL DEFAULT 0
  CHECK (onboarding_completed IN (0, 1));
-- Accounts made before the first-run wizard existed have nothing left to set up.
UPDATE users SET onboarding_completed = 1;

ALTER TABLE organisations ADD COLUMN logo TEXT;
ALTER TABLE organisations ADD COLUMN description TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN business_number TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN city TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN state TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN country TEXT NOT NULL DEFAULT '';
CREATE INDEX organisations_name ON organisations(name COLLATE NOCASE);

CREATE TABLE verification_codes (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  failed_attempts INTEGER NOT NULL DEFAULT 0 CHECK (failed_attempts >= 0),
  created_at TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX verification_codes_expiry ON verification_codes(expires_at);

CREATE TABLE account_tokens (
  token_hash TEXT PRIMARY KEY,
  purpose TEXT NOT NULL CHECK (purpose IN ('password_reset', 'sign_in', 'device')),
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at TEXT,
  created_at TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX account_tokens_user ON account_tokens(user_id, purpose);
CREATE INDEX account_tokens_expiry ON account_tokens(expires_at);

CREATE TABLE external_accounts (
  provider TEXT NOT NULL CHECK (provider IN ('google', 'microsoft', 'apple')),
  email TEXT NOT NULL CHECK (email = lower(email)),
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  last_used_at TEXT NOT NULL,
  PRIMARY KEY (provider, email)
) WITHOUT ROWID;
CREATE INDEX external_accounts_user ON external_accounts(user_id, provider);

CREATE TABLE organisation_applications (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'rejected', 'revoked')),
  message TEXT,
  admin_response TEXT,
  initiated_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  reviewed_at TEXT
);
CREATE UNIQUE INDEX organisation_applications_pending
  ON organisation_applications(organisation_id, user_id) WHERE status = 'pending';
CREATE INDEX organisation_applications_user ON organisation_applications(user_id, created_at);

CREATE TABLE demo_workspaces (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL
) WITHOUT ROWID;

ALTER TABLE outbox ADD COLUMN text_body TEXT NOT NULL DEFAULT '';
)sql"},
    // Organisation and project context: permission templates named by memberships, the
    // organisation's profile and office, tool setting types, favourites, dashboard preferences.
    Migration{3, R"sql(
CREATE TABLE permission_templates (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  scope TEXT NOT NULL CHECK (scope IN ('organisation', 'project')),
  name TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('administrator', 'member', 'custom')),
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at TEXT NOT NULL,
  UNIQUE (organisation_id, scope, name)
);

ALTER TABLE organisation_members ADD COLUMN template_id TEXT
  REFERENCES permission_templates(id) ON DELETE SET NULL;
ALTER TABLE project_members ADD COLUMN template_id TEXT
  REFERENCES permission_templates(id) ON DELETE SET NULL;

ALTER TABLE organisations ADD COLUMN discipline TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN mail_prefix TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN office_name TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN street_address1 TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN postal_code TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN tool_defaults_created_at TEXT;

CREATE TABLE tool_types (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  category TEXT NOT NULL CHECK (category IN ('contract', 'mail', 'document')),
  name TEXT NOT NULL,
  position INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX tool_types_name
  ON tool_types(organisation_id, coalesce(project_id, ''), category, name);
CREATE INDEX tool_types_project ON tool_types(project_id, category);

CREATE TABLE favorites (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  url TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX favorites_user ON favorites(user_id, created_at);

CREATE TABLE user_preferences (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  dashboard_view_mode TEXT NOT NULL DEFAULT 'list'
    CHECK (dashboard_view_mode IN ('list', 'tile', 'detailed', 'map')),
  dismissed_profile_card INTEGER NOT NULL DEFAULT 0 CHECK (dismissed_profile_card IN (0, 1))
) WITHOUT ROWID;
)sql",
              adopt_permission_templates},
    Migration{4, R"sql(
CREATE TABLE data_table_presets (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  scope TEXT NOT NULL CHECK (scope IN ('user', 'project', 'organisation')),
  table_key TEXT NOT NULL,
  organisation_id TEXT REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  config TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(config)),
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  CHECK (scope <> 'project' OR project_id IS NOT NULL),
  CHECK (scope <> 'organisation' OR organisation_id IS NOT NULL)
);
CREATE INDEX data_table_presets_owner ON data_table_presets(created_by, table_key);
CREATE INDEX data_table_presets_project ON data_table_presets(project_id, table_key);
CREATE INDEX data_table_presets_organisation ON data_table_presets(organisation_id, table_key);

-- Shared views outlive the account that saved them; a person's own views do not.
CREATE TRIGGER data_table_presets_owner_gone BEFORE DELETE ON users BEGIN
  DELETE FROM data_table_presets WHERE created_by = OLD.id AND scope = 'user';
END;
)sql"},
    // Records' attachments (stored files of the record's project, or references to its other
    // records) and records' activity logs. Both go with their record.
    Migration{5, R"sql(
CREATE TABLE attachments (
  id TEXT PRIMARY KEY,
  record_id TEXT NOT NULL REFERENCES records(id) ON DELETE CASCADE,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  reference_type TEXT,
  reference_id TEXT,
  storage_key TEXT,
  file_name TEXT NOT NULL,
  file_size INTEGER CHECK (file_size IS NULL OR file_size >= 0),
  content_type TEXT,
  sort_order INTEGER NOT NULL,
  carry_forward INTEGER NOT NULL DEFAULT 0 CHECK (carry_forward IN (0, 1)),
  created_at TEXT NOT NULL,
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  -- Either a reference (type and id) or a stored file, never both.
  CHECK ((reference_type IS NULL) = (reference_id IS NULL)),
  CHECK ((reference_type IS NULL) <> (storage_key IS NULL))
);
CREATE INDEX attachments_record ON attachments(record_id, sort_order);

CREATE TABLE activity (
  id TEXT PRIMARY KEY,
  record_id TEXT NOT NULL REFERENCES records(id) ON DELETE CASCADE,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  timestamp TEXT NOT NULL,
  type TEXT,
  action TEXT,
  field_name TEXT,
  previous_value TEXT,
  new_value TEXT,
  from_status TEXT,
  to_status TEXT,
  comment TEXT,
  content TEXT,
  user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  user_name TEXT NOT NULL DEFAULT ''
);
CREATE INDEX activity_record ON activity(record_id, timestamp);
)sql"},
    // The directory: organisation memberships get an id of their own (the directory's
    // organisationUserId), a project membership names the organisation its member is there for,
    // companies brought onto a project, distribution groups, and the password an invited person
    // chose at sign-up, kept aside until the mailed code proves the address.
    Migration{6, R"sql(
ALTER TABLE organisation_members ADD COLUMN id TEXT;
UPDATE organisation_members SET id = lower(hex(randomblob(16)));
CREATE UNIQUE INDEX organisation_members_id ON organisation_members(id);
-- Every membership is given its id as it is written, whichever path writes it.
CREATE TRIGGER organisation_members_given_id AFTER INSERT ON organisation_members
WHEN NEW.id IS NULL BEGIN
  UPDATE organisation_members SET id = lower(hex(randomblob(16)))
  WHERE organisation_id = NEW.organisation_id AND user_id = NEW.user_id;
END;

ALTER TABLE project_members ADD COLUMN organisation_id TEXT
  REFERENCES organisations(id) ON DELETE SET NULL;

ALTER TABLE organisations ADD COLUMN phone TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN email TEXT NOT NULL DEFAULT '';

CREATE TABLE project_organisations (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  PRIMARY KEY (project_id, organisation_id)
) WITHOUT ROWID;
CREATE INDEX project_organisations_organisation ON project_organisations(organisation_id);

CREATE TABLE distribution_groups (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX distribution_groups_project ON distribution_groups(project_id);

CREATE TABLE distribution_group_members (
  group_id TEXT NOT NULL REFERENCES distribution_groups(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  PRIMARY KEY (group_id, user_id)
) WITHOUT ROWID;
CREATE INDEX distribution_group_members_user ON distribution_group_members(user_id);

-- Groups hold only people on their project: leaving the project leaves its groups.
CREATE TRIGGER project_members_leave_groups AFTER DELETE ON project_members BEGIN
  DELETE FROM distribution_group_members WHERE user_id = OLD.user_id
    AND group_id IN (SELECT id FROM distribution_groups WHERE project_id = OLD.project_id);
END;

CREATE TABLE account_claims (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  password_hash TEXT NOT NULL,
  return_to TEXT NOT NULL,
  created_at TEXT NOT NULL
) WITHOUT ROWID;
)sql",
              adopt_directory_companies},
    // Commercial settings: budget codes, contract and procurement lists, retention defaults.
    Migration{7, R"sql(
-- The flat lists. Which kind-specific columns mean anything depends on `kind`; an entry with a
-- project is that project's own, one without is an organisation template.
CREATE TABLE commercial_settings (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('cost_type', 'contract_type', 'contract_status', 'tax_rate',
    'compliance_type', 'procurement_status', 'procurement_category')),
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  code TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL,
  description TEXT,
  prefix TEXT NOT NULL DEFAULT '',
  style TEXT NOT NULL DEFAULT 'default',
  rate INTEGER NOT NULL DEFAULT 0,
  is_default INTEGER NOT NULL DEFAULT 0 CHECK (is_default IN (0, 1)),
  category TEXT NOT NULL DEFAULT '',
  is_required INTEGER NOT NULL DEFAULT 0 CHECK (is_required IN (0, 1)),
  frequency TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX commercial_settings_scope ON commercial_settings(organisation_id, kind, project_id);
CREATE INDEX commercial_settings_project ON commercial_settings(project_id, kind);
CREATE UNIQUE INDEX commercial_settings_cost_type_code
  ON commercial_settings(organisation_id, code) WHERE kind = 'cost_type';

-- A project's switch for an organisation template; one never switched is off.
CREATE TABLE commercial_setting_activations (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  setting_id TEXT NOT NULL REFERENCES commercial_settings(id) ON DELETE CASCADE,
  is_active INTEGER NOT NULL CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL,
  PRIMARY KEY (project_id, setting_id)
) WITHOUT ROWID;
CREATE INDEX commercial_setting_activations_setting
  ON commercial_setting_activations(setting_id);

CREATE TABLE cost_codes (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  parent_id TEXT REFERENCES cost_codes(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  description TEXT,
  level INTEGER NOT NULL CHECK (level >= 1),
  sort_order REAL NOT NULL,
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX cost_codes_code ON cost_codes(organisation_id, code);
CREATE INDEX cost_codes_parent ON cost_codes(parent_id);

CREATE TABLE cost_code_activations (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  cost_code_id TEXT NOT NULL REFERENCES cost_codes(id) ON DELETE CASCADE,
  is_active INTEGER NOT NULL CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL,
  PRIMARY KEY (project_id, cost_code_id)
) WITHOUT ROWID;
CREATE INDEX cost_code_activations_code ON cost_code_activations(cost_code_id);

CREATE TABLE project_default_tax_rates (
  project_id TEXT PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
  tax_rate_id TEXT NOT NULL REFERENCES commercial_settings(id) ON DELETE CASCADE,
  updated_at TEXT NOT NULL
);
CREATE INDEX project_default_tax_rates_rate ON project_default_tax_rates(tax_rate_id);

-- Numbers are kept as the text they were given in.
CREATE TABLE retention_defaults (
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  retention_basis TEXT,
  retention_max_value TEXT,
  retention_initial_rate TEXT,
  retention_variation_basis TEXT,
  retention_variation_max_value TEXT,
  retention_variation_initial_rate TEXT,
  release_min_approval TEXT,
  release_initial_amount TEXT,
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX retention_defaults_scope
  ON retention_defaults(organisation_id, coalesce(project_id, ''));
)sql",
              storage_detail::adopt_contract_tool_types},
    // Approval workflows: templates, their project activation, running instances.
    Migration{8, R"sql(
-- Steps (with their reviewers' user ids) are one value of the template: they are only ever
-- read and replaced whole.
CREATE TABLE workflow_templates (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  template_type TEXT NOT NULL
    CHECK (template_type IN ('progress_claim', 'variation', 'contract_execution', 'submittal')),
  steps TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(steps)),
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX workflow_templates_scope ON workflow_templates(organisation_id, project_id);

-- A project's switch for an organisation template; one never switched is off.
CREATE TABLE workflow_template_activations (
  template_id TEXT NOT NULL REFERENCES workflow_templates(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  is_active INTEGER NOT NULL CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL,
  PRIMARY KEY (template_id, project_id)
) WITHOUT ROWID;
CREATE INDEX workflow_template_activations_project ON workflow_template_activations(project_id);

-- Instances copy the template's name and steps: editing or deleting a template leaves running
-- and finished workflows as they started.
CREATE TABLE workflow_instances (
  id TEXT PRIMARY KEY,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  record_kind TEXT NOT NULL
    CHECK (record_kind IN ('contract', 'progress_claim', 'variation', 'submittal')),
  record_id TEXT NOT NULL,
  template_id TEXT REFERENCES workflow_templates(id) ON DELETE SET NULL,
  template_name TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('active', 'completed', 'cancelled')),
  current_step INTEGER NOT NULL CHECK (current_step >= 1),
  started_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX workflow_instances_record
  ON workflow_instances(project_id, record_kind, record_id, created_at);
CREATE INDEX workflow_instances_status ON workflow_instances(project_id, status, created_at);
-- One running workflow per record.
CREATE UNIQUE INDEX workflow_instances_one_active
  ON workflow_instances(project_id, record_kind, record_id) WHERE status = 'active';

-- Reviewers' user ids and names as they were when the workflow started; a step sent back to
-- by a rejection starts a new round.
CREATE TABLE workflow_instance_steps (
  id TEXT PRIMARY KEY,
  instance_id TEXT NOT NULL REFERENCES workflow_instances(id) ON DELETE CASCADE,
  step_order INTEGER NOT NULL CHECK (step_order >= 1),
  name TEXT NOT NULL,
  description TEXT,
  reviewers TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(reviewers)),
  status TEXT NOT NULL CHECK (status IN ('pending', 'in_progress', 'completed', 'skipped')),
  round INTEGER NOT NULL DEFAULT 1 CHECK (round >= 1),
  UNIQUE (instance_id, step_order)
);

-- One answer per person per round of a step.
CREATE TABLE workflow_responses (
  id TEXT PRIMARY KEY,
  step_id TEXT NOT NULL REFERENCES workflow_instance_steps(id) ON DELETE CASCADE,
  round INTEGER NOT NULL,
  user_id TEXT NOT NULL,
  user_name TEXT NOT NULL DEFAULT '',
  decision TEXT NOT NULL CHECK (decision IN ('approved', 'rejected')),
  comments TEXT,
  created_at TEXT NOT NULL,
  UNIQUE (step_id, round, user_id)
);

CREATE TABLE workflow_activities (
  id TEXT PRIMARY KEY,
  instance_id TEXT NOT NULL REFERENCES workflow_instances(id) ON DELETE CASCADE,
  action TEXT NOT NULL
    CHECK (action IN ('created', 'started', 'responded', 'completed', 'cancelled')),
  description TEXT NOT NULL,
  metadata TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(metadata)),
  user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  user_name TEXT NOT NULL DEFAULT '',
  user_email TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX workflow_activities_instance ON workflow_activities(instance_id);
)sql"},
    // Programs: schedules, tasks, dependencies, calendars and their exceptions.
    Migration{9, R"sql(
CREATE TABLE programs (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  project_start_date TEXT,
  status_date TEXT,
  default_calendar_id TEXT,
  default_scheduling_mode TEXT NOT NULL DEFAULT 'auto'
    CHECK (default_scheduling_mode IN ('auto', 'manual')),
  critical_path_threshold INTEGER NOT NULL DEFAULT 0,
  settings TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(settings)),
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX programs_project ON programs(project_id);

CREATE TABLE program_calendars (
  id TEXT PRIMARY KEY,
  program_id TEXT NOT NULL REFERENCES programs(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  working_days TEXT NOT NULL DEFAULT '[1,2,3,4,5]' CHECK (json_valid(working_days)),
  hours_per_day INTEGER NOT NULL DEFAULT 8 CHECK (hours_per_day BETWEEN 1 AND 24),
  start_hour TEXT NOT NULL DEFAULT '07:00',
  end_hour TEXT NOT NULL DEFAULT '15:00',
  created_at TEXT NOT NULL
);
CREATE INDEX program_calendars_program ON program_calendars(program_id);

CREATE TABLE program_calendar_exceptions (
  id TEXT PRIMARY KEY,
  calendar_id TEXT NOT NULL REFERENCES program_calendars(id) ON DELETE CASCADE,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL CHECK (end_date >= start_date),
  description TEXT,
  is_non_working INTEGER NOT NULL DEFAULT 1 CHECK (is_non_working IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE INDEX program_calendar_exceptions_calendar ON program_calendar_exceptions(calendar_id);

CREATE TABLE program_tasks (
  id TEXT PRIMARY KEY,
  program_id TEXT NOT NULL REFERENCES programs(id) ON DELETE CASCADE,
  parent_id TEXT,
  name TEXT NOT NULL DEFAULT '',
  duration INTEGER NOT NULL DEFAULT 1 CHECK (duration >= 0),
  is_estimated INTEGER NOT NULL DEFAULT 1 CHECK (is_estimated IN (0, 1)),
  start_date TEXT,
  finish_date TEXT,
  completion_percent INTEGER NOT NULL DEFAULT 0 CHECK (completion_percent BETWEEN 0 AND 100),
  scheduling_mode TEXT NOT NULL DEFAULT 'auto' CHECK (scheduling_mode IN ('auto', 'manual')),
  constraint_type TEXT NOT NULL DEFAULT 'asap'
    CHECK (constraint_type IN ('asap', 'alap', 'snet', 'snlt', 'fnet', 'fnlt', 'mso', 'mfo')),
  constraint_date TEXT,
  deadline TEXT,
  calendar_id TEXT REFERENCES program_calendars(id) ON DELETE SET NULL,
  priority INTEGER NOT NULL DEFAULT 500 CHECK (priority BETWEEN 0 AND 1000),
  resources TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(resources)),
  notes TEXT,
  sort_order TEXT NOT NULL DEFAULT '0',
  outline_level INTEGER NOT NULL DEFAULT 0 CHECK (outline_level >= 0),
  bar_style TEXT CHECK (bar_style IS NULL OR json_valid(bar_style)),
  location_id TEXT,
  cost_budget TEXT,
  cost_actual TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX program_tasks_program ON program_tasks(program_id);

CREATE TABLE program_dependencies (
  id TEXT PRIMARY KEY,
  program_id TEXT NOT NULL REFERENCES programs(id) ON DELETE CASCADE,
  from_task_id TEXT NOT NULL REFERENCES program_tasks(id) ON DELETE CASCADE,
  to_task_id TEXT NOT NULL REFERENCES program_tasks(id) ON DELETE CASCADE,
  type TEXT NOT NULL DEFAULT 'fs' CHECK (type IN ('fs', 'ss', 'ff', 'sf')),
  lag_days INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  CHECK (from_task_id <> to_task_id)
);
CREATE INDEX program_dependencies_program ON program_dependencies(program_id);
)sql"},
    // Contracts: the contract record (its id is also its row in `records`, which carries its
    // attachments and timeline), schedule lines, contacts, compliance requirements and partner
    // organisations' access. Progress claims and variations start with what the contract
    // register and deletion rule read; their own features add to them.
    Migration{10, R"sql(
CREATE TABLE contracts (
  id TEXT PRIMARY KEY REFERENCES records(id) ON DELETE CASCADE,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  contract_number TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT,
  contract_type_id TEXT,
  contract_status_id TEXT,
  contracted_organisation_id TEXT REFERENCES organisations(id) ON DELETE SET NULL,
  classification TEXT NOT NULL DEFAULT 'cost' CHECK (classification IN ('cost', 'revenue')),
  currency TEXT NOT NULL DEFAULT 'AUD',
  total_contract_value TEXT NOT NULL DEFAULT '0.00',
  start_date TEXT,
  execution_date TEXT,
  estimated_completion_date TEXT,
  actual_completion_date TEXT,
  progress_claim_frequency TEXT NOT NULL DEFAULT 'monthly'
    CHECK (progress_claim_frequency IN ('weekly', 'fortnightly', 'monthly')),
  claim_starting_number INTEGER CHECK (claim_starting_number IS NULL OR claim_starting_number >= 1),
  payment_terms_days INTEGER CHECK (payment_terms_days IS NULL OR payment_terms_days >= 1),
  payment_terms TEXT,
  warranty_period_months INTEGER
    CHECK (warranty_period_months IS NULL OR warranty_period_months >= 1),
  notes TEXT,
  retention_basis TEXT NOT NULL DEFAULT 'percentage'
    CHECK (retention_basis IN ('percentage', 'max_value', 'bank_guarantee', 'tiered')),
  retention_initial_rate TEXT,
  retention_max_value TEXT,
  retention_variation_basis TEXT CHECK (retention_variation_basis IS NULL OR
    retention_variation_basis IN ('percentage', 'max_value', 'bank_guarantee', 'tiered')),
  retention_variation_initial_rate TEXT,
  retention_variation_max_value TEXT,
  retention_release_trigger_min_approval TEXT,
  retention_release_trigger_initial_release_amount TEXT,
  claim_workflow_template_id TEXT,
  execution_workflow_template_id TEXT,
  variation_workflow_template_id TEXT,
  is_private INTEGER NOT NULL DEFAULT 0 CHECK (is_private IN (0, 1)),
  email_notifications_enabled INTEGER NOT NULL DEFAULT 1 CHECK (email_notifications_enabled IN (0, 1)),
  cross_organisation_access_enabled INTEGER NOT NULL DEFAULT 0
    CHECK (cross_organisation_access_enabled IN (0, 1)),
  allow_claiming_unapproved_variations INTEGER NOT NULL DEFAULT 0
    CHECK (allow_claiming_unapproved_variations IN (0, 1)),
  created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  modified_at TEXT NOT NULL
);
-- Numbers are unique within a project whatever their letter case.
CREATE UNIQUE INDEX contracts_number ON contracts(project_id, contract_number COLLATE NOCASE);
CREATE INDEX contracts_project ON contracts(project_id, classification);

CREATE TABLE contract_schedule_items (
  id TEXT PRIMARY KEY,
  contract_id TEXT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
  parent_id TEXT,
  type TEXT NOT NULL CHECK (type IN ('section', 'item')),
  item_number TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL,
  level INTEGER NOT NULL DEFAULT 0,
  sort_order REAL NOT NULL DEFAULT 0,
  quantity REAL,
  rate REAL,
  unit_of_measure TEXT,
  total_value REAL,
  budget_code TEXT,
  tax_rate_id TEXT
);
CREATE INDEX contract_schedule_items_contract ON contract_schedule_items(contract_id, sort_order);

-- Contacts are people of the contracted organisation (organisation_members.id).
CREATE TABLE contract_contacts (
  id TEXT PRIMARY KEY,
  contract_id TEXT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
  organisation_member_id TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  UNIQUE (contract_id, user_id)
);
CREATE INDEX contract_contacts_user ON contract_contacts(user_id);

CREATE TABLE contract_compliance_requirements (
  id TEXT PRIMARY KEY,
  contract_id TEXT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
  compliance_type_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (contract_id, compliance_type_id)
);

CREATE TABLE contract_access_policies (
  id TEXT PRIMARY KEY,
  contract_id TEXT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
  organisation_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  can_view_financials INTEGER NOT NULL DEFAULT 0 CHECK (can_view_financials IN (0, 1)),
  can_submit_claims INTEGER NOT NULL DEFAULT 0 CHECK (can_submit_claims IN (0, 1)),
  can_submit_variations INTEGER NOT NULL DEFAULT 0 CHECK (can_submit_variations IN (0, 1)),
  can_manage_attachments INTEGER NOT NULL DEFAULT 0 CHECK (can_manage_attachments IN (0, 1)),
  created_at TEXT NOT NULL,
  UNIQUE (contract_id, organisation_id)
);

CREATE TABLE progress_claims (
  id TEXT PRIMARY KEY,
  contract_id TEXT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  claim_number INTEGER NOT NULL CHECK (claim_number >= 1),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'submitted', 'approved', 'rejected')),
  total_this_claim REAL NOT NULL DEFAULT 0,
  retention_held REAL NOT NULL DEFAULT 0,
  due_date TEXT,
  created_at TEXT NOT NULL,
  modified_at TEXT NOT NULL,
  UNIQUE (contract_id, claim_number)
);

CREATE TABLE variations (
  id TEXT PRIMARY KEY,
  contract_id TEXT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  variation_number TEXT NOT NULL,
  title TEXT NOT NULL,
  variation_value REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'submitted', 'approved', 'rejected')),
  created_at TEXT NOT NULL,
  modified_at TEXT NOT NULL
);
CREATE INDEX variations_contract ON variations(contract_id, status);
)sql"},
};

// Every organisation gets its built-in templates; a member whose stored set holds every code
// of its scope becomes an administrator by template, anyone else keeps the stored set.
Result<void> adopt_permission_templates(sqlite::Connection& connection) {
  using namespace storage_detail;
  // The ids are gathered before the loop writes its first template. A database with no
  // organisations gives an empty list; the loop then does nothing, which is the normal course when
  // all the migrations run on a new database.
  auto organisations =
      query_all<std::string>(connection, "SELECT id FROM organisations",
                             [](const sqlite::Statement& row) { return row.column_text(0); });
  // An error returned from here, or from any later point of this function, makes `migrate` leave
  // before its commit. Templates inserted for some of the organisations are then not kept without
  // the others, and version 3 is not recorded.
  if (!organisations) {
    return organisations.error();
  }
  // This loop has to finish before memberships are looked at. A membership's `template_id` refers
  // to a row of `permission_templates`, so the administrator templates must be there to be
  // assigned. A project's members depend on it too, since templates belong to an organisation and
  // not to a project.
  for (const std::string& id : *organisations) {
    if (auto made = insert_builtin_templates(connection, id); !made) {
      return made;
    }
  }
  // A membership of either kind. `scope_id` holds the organisation's id in the first pass below
  // and the project's id in the second, and together with `user_id` it is the primary key of the
  // table the row came from, so the pair picks out one membership.
  struct Row {
    std::string scope_id;
    std::string user_id;
    std::string permissions;
  };
  // Shared by both queries below, which is why they select their columns in the same order: the
  // scope's id, the user's id, the stored permissions. All three are text, so a changed order in
  // one query would still compile and would quietly put the values in the wrong fields.
  auto read_row = [](const sqlite::Statement& row) {
    return Row{row.column_text(0), row.column_text(1), row.column_text(2)};
  };
  // Organisation and project memberships are judged apart, each against the codes of its own
  // scope. Someone holding every organisation code but only some project codes becomes an
  // administrator of the organisation by template and keeps the stored set on the project.
  for (const TemplateScope scope : {TemplateScope::organisation, TemplateScope::project}) {
    // Picks the table to read as well as the `MembershipScope` to write. Both choices hang on this
    // one flag, so the ids read in a pass go back to the same kind of membership.
    const bool organisation = scope == TemplateScope::organisation;
    // The rows are collected first because the loop below changes memberships in the very table
    // this reads. With SQLite, whether a SELECT still under way sees rows changed behind it is not
    // defined, so reading and assigning row by row could give uneven results.
    auto members = query_all<Row>(
        connection,
        organisation ? "SELECT organisation_id, user_id, permissions FROM organisation_members"
                     : "SELECT project_id, user_id, permissions FROM project_members",
        read_row);
    if (!members) {
      return members.error();
    }
    for (const Row& member : *members) {
      // The whole set of the scope is required: a member who lacks a single code is passed over
      // and goes on with the stored permissions, without a template. The stricter test keeps this
      // step from widening what a member may do, since an administrator template given to someone
      // with nearly all the codes would add the missing ones.
      if (!holds_every_code(parse_json_column(member.permissions), scope)) {
        continue;
      }
      // `scope_id` is read according to the membership scope given beside it, so the two must come
      // from the same pass. Only the administrator kind is handed out here; a stored set that
      // happens to match the built-in member template is not turned into a reference to it.
      auto assigned = assign_builtin_template(
          connection, organisation ? MembershipScope::organisation : MembershipScope::project,
          member.scope_id, member.user_id, TemplateKind::administrator);
      if (!assigned) {
        return assigned;
      }
    }
  }
  // Reached when each matching membership has been assigned, and also when there was none.
  // `migrate` then goes on to record the version in the same transaction.
  return {};
}

// The project directory's companies, kept until now as records of their project, become guest
// organisations brought onto that project.
Result<void> adopt_directory_companies(sqlite::Connection& connection) {
  using namespace storage_detail;
  // What the move needs from a directory record: its id to delete it at the end, its project to
  // link the new organisation to, its creation time to carry over, and its parsed body for the
  // details.
  struct Company {
    std::string id;
    std::string project_id;
    std::string created_at;
    nlohmann::json body;
  };
  // Records without a project are left out because the link made below needs one:
  // `project_organisations.project_id` is NOT NULL, while `records.project_id` may be null. The
  // result is collected in full before the loop, which deletes from the same table it was read
  // from.
  auto companies = query_all<Company>(
      connection,
      "SELECT id, project_id, created_at, body FROM records "
      "WHERE kind = 'directory_organisation' AND project_id IS NOT NULL",
      [](const sqlite::Statement& row) {
        // The braces fill the fields in the order they are declared, which matches the order of
        // the SELECT. The first three are all text, so reordering either the struct or the query
        // means changing the other as well.
        return Company{row.column_text(0), row.column_text(1), row.column_text(2),
                       parse_json_column(row.column_text(3))};
      });
  if (!companies) {
    return companies.error();
  }
  // Reads a text field from a body whose shape is not guaranteed: the column's CHECK asks for
  // valid JSON, not for an object with certain keys. A missing key, a value of another type or a
  // body that is no object all give an empty string. With {"phone": 123} the phone comes out as
  // "", where asking the JSON library for a string directly would throw past the Result-based
  // error handling.
  auto text_of = [](const nlohmann::json& body, const char* name) {
    const auto found = body.is_object() ? body.find(name) : body.end();
    // The object test comes first so that, for anything else, the iterator is neither compared nor
    // followed. The type test comes last because `found` may only be followed once it is known not
    // to be the end.
    return body.is_object() && found != body.end() && found->is_string() ? found->get<std::string>()
                                                                         : std::string();
  };
  for (const Company& company : *companies) {
    // `value` throws when called on something that is not an object, so other bodies get an empty
    // object as their address. The default covers only a missing key: an "address" stored as text
    // or null is returned as it is, and `text_of` then finds nothing in it.
    const nlohmann::json address = company.body.is_object()
                                       ? company.body.value("address", nlohmann::json::object())
                                       : nlohmann::json::object();
    // Takes a part of the address from the nested object, and from the top level of the body when
    // the nested one is missing or empty. With {"address": {"city": ""}, "city": "Perth"} the
    // result is "Perth"; with a nested "Sydney" it would be "Sydney". It refers to this round's
    // `address` and `company`, so it must not outlive the round.
    auto place = [&](const char* name) {
      const std::string value = text_of(address, name);
      return value.empty() ? text_of(company.body, name) : value;
    };
    NewOrganisation organisation;
    organisation.name = text_of(company.body, "name");
    // A record with no usable name makes no organisation. The `continue` comes before the DELETE
    // further down, so such a record stays in `records` exactly as it was, and the migration
    // carries on with the next one.
    if (organisation.name.empty()) {
      continue;
    }
    organisation.account_type = AccountType::guest;
    organisation.description = text_of(company.body, "description");
    // Keys in the record bodies are camelCase, unlike the columns and struct fields they end up
    // in. A misspelt key here would raise no error; it would only give an empty value.
    organisation.business_number = text_of(company.body, "businessNumber");
    organisation.discipline = text_of(company.body, "discipline");
    // These three may sit in either of two places in the body, so they go through `place`. The
    // contact details below are looked for at the top level only.
    organisation.address.city = place("city");
    organisation.address.state = place("state");
    organisation.address.country = place("country");
    // The `phone` and `email` columns of organisations are added by the script of this same
    // version, which is one reason this step can only run after it.
    organisation.phone = text_of(company.body, "phone");
    organisation.email = text_of(company.body, "email");
    // This runs against the tables as they are at version 6, on a database that may be on its way
    // from an older version to the newest. If `insert_organisation` came to write a column that a
    // later migration adds, the upgrade of such a database would stop here. No existing
    // organisation of the same name is looked up in this loop: a company recorded on two projects
    // has two records and goes through here once for each.
    auto created = insert_organisation(connection, organisation);
    if (!created) {
      return created.error();
    }
    // The insert was given no creation time, so the record's own is put in afterwards. The company
    // keeps the date it was first entered in the directory instead of taking the date of the
    // upgrade.
    if (auto kept = execute(connection, "UPDATE organisations SET created_at = ? WHERE id = ?",
                            company.created_at, created->id);
        !kept) {
      return kept;
    }
    // Puts the organisation on the project's directory, which takes over the part the record's
    // `project_id` played. The link also carries the record's date. OR IGNORE leaves a pair that
    // is already there untouched, where a plain INSERT would break the primary key and end the
    // migration.
    if (auto linked = execute(connection,
                              "INSERT OR IGNORE INTO project_organisations (project_id, "
                              "organisation_id, created_at) VALUES (?, ?, ?)",
                              company.project_id, created->id, company.created_at);
        !linked) {
      return linked;
    }
    // Comes last, once the organisation and its link stand in for the record, so a company is not
    // held in both forms after the commit. Child records, attachments and activity entries refer
    // to `records` with ON DELETE CASCADE, so this is also the point where those of the old record
    // are due to go.
    if (auto gone = execute(connection, "DELETE FROM records WHERE id = ?", company.id); !gone) {
      return gone;
    }
  }
  return {};
}

// The highest version recorded, or 0 for a database that has none. The `schema_version` table must
// exist already, because the statement cannot be prepared without it; `migrate` creates it just
// before. With rows 1 to 7 the answer is 7, and with an empty table `max` is null and `coalesce`
// turns it into 0, which is below the first migration.
Result<int> current_version(sqlite::Connection& connection) {
  auto statement = connection.prepare("SELECT coalesce(max(version), 0) FROM schema_version");
  if (!statement) {
    return statement.error();
  }
  // An aggregate without GROUP BY gives exactly one row, even over an empty table. That is why
  // only an error is checked here and not whether there was a row.
  auto row = statement->step();
  if (!row) {
    return row.error();
  }
  // The column has to be read while the statement still stands on its row. The cast brings it to
  // the `int` that `Migration::version` is compared as.
  return static_cast<int>(statement->column_int(0));
}

}  // namespace

// Read from the end of the array, so appending a migration raises it with no second constant to
// keep in step. With the present list it is 10.
int latest_schema_version() { return kMigrations.back().version; }

// Takes the database from whatever version it has to the newest and returns that version.
// Migrations commit one by one: if a database at 7 fails in version 9, version 8 stays in place,
// the error is returned, and a later call starts again at 9. On a database that is already current
// it opens no transaction and just returns the number.
Result<int> migrate(sqlite::Connection& connection) {
  // Has to come before the version is read, and must be harmless on each later run, hence IF NOT
  // EXISTS. This table is not part of the migrations because they are recorded in it. Its primary
  // key keeps a version from being recorded twice.
  auto created = connection.run_script(
      "CREATE TABLE IF NOT EXISTS schema_version ("
      " version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)");
  if (!created) {
    return created.error();
  }
  auto version = current_version(connection);
  if (!version) {
    return version.error();
  }
  // Stops an older build from working on tables it does not know. Without this test a database at
  // version 12 would have each of the ten migrations skipped below, and the function would report
  // success with 10. Equal versions pass, and the loop then finds nothing to do.
  if (*version > latest_schema_version()) {
    return make_error("the database has schema version " + std::to_string(*version) +
                      ", newer than this build knows (" + std::to_string(latest_schema_version()) +
                      ")");
  }
  for (const Migration& migration : kMigrations) {
    // The comparison includes the stored version itself, as that one is already applied. A
    // database at 5 skips 1 to 5 and starts with 6; one at 0 runs them all.
    if (migration.version <= *version) {
      continue;
    }
    // Opened inside the loop, so each migration stands or falls by itself and the object lasts for
    // one round. SQLite treats CREATE TABLE and ALTER TABLE as part of a transaction like any
    // other write, so a script that breaks off halfway does not leave half of its tables behind.
    // The returns below that come before the commit count on this.
    auto transaction = sqlite::Transaction::begin(connection, sqlite::Transaction::Mode::write);
    if (!transaction) {
      return transaction.error();
    }
    if (auto applied = connection.run_script(migration.script); !applied) {
      return make_error("migration " + std::to_string(migration.version) +
                        " failed: " + applied.error().message);
    }
    // Runs only after the script has gone through, since the steps use what it creates, such as
    // `template_id` in version 3 and `project_organisations` in version 6. They are given the same
    // connection, so their writes belong to this transaction and are given up with the script's if
    // they fail.
    if (migration.then != nullptr) {
      if (auto applied = migration.then(connection); !applied) {
        return make_error("migration " + std::to_string(migration.version) +
                          " failed: " + applied.error().message);
      }
    }
    // The version row goes into the same transaction as the changes it stands for. Recorded
    // earlier and separately, a failed script would be skipped on the next run; recorded after the
    // commit, an interruption between the two would make the script run again and fail on tables
    // that already exist.
    auto record =
        connection.prepare("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)");
    if (!record) {
      return record.error();
    }
    // Values are bound in the order of the placeholders: the version first, then the time of this
    // upgrade. The time is for information only; choosing which migrations to run depends on the
    // version alone.
    record->bind_all(migration.version, now_iso());
    if (auto done = record->run(); !done) {
      return done.error();
    }
    // The point at which the script, its data step and the version row all take effect together.
    // If it fails, the loop ends here and no later migration is tried on top of one that did not
    // go through.
    if (auto committed = transaction->commit(); !committed) {
      return committed.error();
    }
  }
  // The loop has either applied or skipped each entry by now, and a database newer than the list
  // was turned away above, so the last entry's version is the one the database has. `version`
  // still holds what was read at the start and is not brought up to date in the loop.
  return latest_schema_version();
}

}  // namespace ostrel::service
