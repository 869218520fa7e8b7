/*
 * Stores approval workflow templates, their per-project switches and running instances in SQLite.
 * A template keeps its steps as JSON in one column, while an instance has its own rows for steps,
 * responses and activities, so later template edits do not reach it. Reads rebuild the nested
 * structures from those rows and look up current reviewer names for templates. Changes to an
 * instance go through update_instance, which reads it, asks the caller's plan what to do, applies
 * the answer and reads it again in one write transaction.
 */
#include "storage/workflow_store.hpp"

#include <map>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// read_template reads these by position, 0 to 9, and list_templates adds its own column as 10. A
// new column means changing all three. The prefix requires queries to name the table t.
constexpr std::string_view kTemplateColumns =
    "t.id, t.organisation_id, t.project_id, t.name, t.description, t.template_type, t.steps, "
    "t.created_by, t.created_at, t.updated_at";

// A missing value becomes JSON null, which optional_string turns back into an empty optional.
nlohmann::json optional_json(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

std::optional<std::string> optional_string(const nlohmann::json& value) {
  return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

// A missing key or a value of another type gives an empty string, so odd stored JSON does not make
// reading throw here. Callers check first that they hold an object.
std::string string_at(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Steps as the template row keeps them: reviewers by user id only, since names change.
std::string steps_column(const std::vector<WorkflowTemplateStep>& steps) {
  nlohmann::json list = nlohmann::json::array();
  for (const WorkflowTemplateStep& step : steps) {
    nlohmann::json reviewers = nlohmann::json::array();
    for (const WorkflowReviewer& reviewer : step.reviewers) {
      reviewers.push_back({{"id", reviewer.id}, {"userId", reviewer.user_id}});
    }
    list.push_back({{"id", step.id},
                    {"order", step.order},
                    {"name", step.name},
                    {"description", optional_json(step.description)},
                    {"reviewers", std::move(reviewers)}});
  }
  return list.dump();
}

// Reverses steps_column. A column that is not an array gives no steps, and entries that are not
// objects are passed over. Reviewer names stay empty until name_reviewers fills them.
std::vector<WorkflowTemplateStep> read_steps(const std::string& column) {
  std::vector<WorkflowTemplateStep> steps;
  const nlohmann::json list = parse_json_column(column);
  if (!list.is_array()) {
    return steps;
  }
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) {
      continue;
    }
    WorkflowTemplateStep step;
    step.id = string_at(item, "id");
    // An entry without an order takes the next place among the steps read so far: after two steps
    // it gets 3.
    step.order = item.value("order", static_cast<int>(steps.size()) + 1);
    step.name = string_at(item, "name");
    step.description = optional_string(item.value("description", nlohmann::json()));
    for (const nlohmann::json& reviewer : item.value("reviewers", nlohmann::json::array())) {
      if (reviewer.is_object()) {
        step.reviewers.push_back(
            {string_at(reviewer, "id"), string_at(reviewer, "userId"), std::string()});
      }
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// The column numbers follow kTemplateColumns. is_active is left unset, as it belongs to a
// project's listing and not to the template row.
WorkflowTemplate read_template(const sqlite::Statement& row) {
  WorkflowTemplate found;
  found.id = row.column_text(0);
  found.organisation_id = row.column_text(1);
  found.project_id = row.column_optional_text(2);
  found.name = row.column_text(3);
  found.description = row.column_optional_text(4);
  found.template_type = row.column_text(5);
  found.steps = read_steps(row.column_text(6));
  found.created_by = row.column_optional_text(7);
  found.created_at = row.column_text(8);
  found.updated_at = row.column_text(9);
  return found;
}

// Uses both names when both are there, else whichever one is set, and the email when neither is,
// so the result is empty only if all three are.
std::string display_name(const std::string& first, const std::string& last,
                         const std::string& email) {
  if (!first.empty() && !last.empty()) {
    return first + " " + last;
  }
  if (!first.empty() || !last.empty()) {
    return first.empty() ? last : first;
  }
  return email;
}

// Fills in the reviewers' current names.
Result<void> name_reviewers(sqlite::Connection& connection,
                            std::vector<WorkflowTemplate>& templates) {
  // Ids from all the templates are collected first, so that one query serves the whole list and
  // not one per reviewer. A user who reviews several steps appears more than once, which IN does
  // not mind.
  nlohmann::json ids = nlohmann::json::array();
  for (const WorkflowTemplate& found : templates) {
    for (const WorkflowTemplateStep& step : found.steps) {
      for (const WorkflowReviewer& reviewer : step.reviewers) {
        ids.push_back(reviewer.user_id);
      }
    }
  }
  if (ids.empty()) {
    return {};
  }
  using Named = std::pair<std::string, std::string>;
  // json_each unpacks the ids from a single bound JSON text, so the statement stays the same
  // however many there are.
  auto names = query_all<Named>(
      connection,
      "SELECT id, first_name, last_name, email FROM users "
      "WHERE id IN (SELECT value FROM json_each(?))",
      [](const sqlite::Statement& row) {
        return Named{row.column_text(0),
                     display_name(row.column_text(1), row.column_text(2), row.column_text(3))};
      },
      ids.dump());
  if (!names) {
    return names.error();
  }
  const std::map<std::string, std::string> by_id(names->begin(), names->end());
  for (WorkflowTemplate& found : templates) {
    for (WorkflowTemplateStep& step : found.steps) {
      for (WorkflowReviewer& reviewer : step.reviewers) {
        const auto name = by_id.find(reviewer.user_id);
        // A reviewer whose user row no longer exists stays in the step with an empty name.
        reviewer.user_name = name == by_id.end() ? std::string() : name->second;
      }
    }
  }
  return {};
}

// Loads one template with its reviewers' names. It takes the connection from the caller, so it
// acquires none itself.
Result<std::optional<WorkflowTemplate>> select_template(sqlite::Connection& connection,
                                                        const std::string& id) {
  auto found = query_one<WorkflowTemplate>(
      connection,
      "SELECT " + std::string(kTemplateColumns) + " FROM workflow_templates t WHERE t.id = ?",
      read_template, id);
  // A failed query and an unknown id both leave here unchanged, as found already has the return
  // type.
  if (!found || !*found) {
    return found;
  }
  // name_reviewers works on a vector, so the template is moved into a vector of one and out again.
  std::vector<WorkflowTemplate> one{std::move(**found)};
  if (auto named = name_reviewers(connection, one); !named) {
    return named.error();
  }
  return std::optional<WorkflowTemplate>(std::move(one.front()));
}

// Instances.

std::string reviewers_column(const std::vector<WorkflowReviewer>& reviewers) {
  nlohmann::json list = nlohmann::json::array();
  for (const WorkflowReviewer& reviewer : reviewers) {
    list.push_back(
        {{"id", reviewer.id}, {"userId", reviewer.user_id}, {"userName", reviewer.user_name}});
  }
  return list.dump();
}

// Reverses reviewers_column with the same tolerance as read_steps: what is not an array gives no
// reviewers, and what is not an object is passed over.
std::vector<WorkflowReviewer> read_reviewers(const std::string& column) {
  std::vector<WorkflowReviewer> reviewers;
  const nlohmann::json list = parse_json_column(column);
  if (!list.is_array()) {
    return reviewers;
  }
  for (const nlohmann::json& item : list) {
    if (item.is_object()) {
      reviewers.push_back(
          {string_at(item, "id"), string_at(item, "userId"), string_at(item, "userName")});
    }
  }
  return reviewers;
}

// Gives an activity an id and a time only where it brings none, so a caller may supply its own.
// The time passed in lets activities written together share one moment.
Result<void> insert_activity_row(sqlite::Connection& connection, const std::string& instance_id,
                                 const WorkflowActivity& activity, const std::string& at) {
  return execute(connection,
                 "INSERT INTO workflow_activities (id, instance_id, action, description, metadata, "
                 "user_id, user_name, user_email, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 activity.id.empty() ? random_id() : activity.id, instance_id, activity.action,
                 activity.description, activity.metadata.dump(), activity.user_id,
                 activity.user_name, activity.user_email,
                 activity.created_at.empty() ? at : activity.created_at);
}

// Builds a whole instance with four queries: the instance, its steps, their responses and the
// activities. It starts no transaction, so a caller that needs the four to agree with each other
// opens one around it.
Result<std::optional<WorkflowInstance>> select_instance(sqlite::Connection& connection,
                                                        const std::string& id) {
  auto found = query_one<WorkflowInstance>(
      connection,
      "SELECT id, organisation_id, project_id, record_kind, record_id, template_id, "
      "template_name, status, current_step, started_by, created_at, updated_at "
      "FROM workflow_instances WHERE id = ?",
      [](const sqlite::Statement& row) {
        WorkflowInstance instance;
        instance.id = row.column_text(0);
        instance.organisation_id = row.column_text(1);
        instance.project_id = row.column_text(2);
        instance.record_kind = row.column_text(3);
        instance.record_id = row.column_text(4);
        instance.template_id = row.column_optional_text(5);
        instance.template_name = row.column_text(6);
        instance.status = row.column_text(7);
        instance.current_step = static_cast<int>(row.column_int(8));
        instance.started_by = row.column_optional_text(9);
        instance.created_at = row.column_text(10);
        instance.updated_at = row.column_text(11);
        return instance;
      },
      id);
  if (!found || !*found) {
    return found;
  }
  // This refers to the value inside found, so filling in the parts below completes the result that
  // is returned at the end.
  WorkflowInstance& instance = **found;
  auto steps = query_all<WorkflowStep>(
      connection,
      "SELECT id, step_order, name, description, reviewers, status, round "
      "FROM workflow_instance_steps WHERE instance_id = ? ORDER BY step_order",
      [](const sqlite::Statement& row) {
        WorkflowStep step;
        step.id = row.column_text(0);
        step.order = static_cast<int>(row.column_int(1));
        step.name = row.column_text(2);
        step.description = row.column_optional_text(3);
        step.reviewers = read_reviewers(row.column_text(4));
        step.status = row.column_text(5);
        step.round = static_cast<int>(row.column_int(6));
        return step;
      },
      id);
  if (!steps) {
    return steps.error();
  }
  instance.steps = std::move(*steps);
  using StepResponse = std::pair<std::string, WorkflowResponse>;
  // Joining on the round as well as the step leaves out answers from earlier rounds: for a step in
  // round 2, those given in round 1 stay in the table but are not read. Rows come in the order
  // they were inserted.
  auto responses = query_all<StepResponse>(
      connection,
      "SELECT s.id, r.user_id, r.user_name, r.decision, r.comments, r.created_at "
      "FROM workflow_responses r JOIN workflow_instance_steps s "
      "ON s.id = r.step_id AND s.round = r.round WHERE s.instance_id = ? ORDER BY r.rowid",
      [](const sqlite::Statement& row) {
        return StepResponse{row.column_text(0),
                            {row.column_text(1), row.column_text(2), row.column_text(3),
                             row.column_optional_text(4), row.column_text(5)}};
      },
      id);
  if (!responses) {
    return responses.error();
  }
  // The step id read beside each response says where it belongs. Query order is kept, so every
  // step gets its responses oldest first.
  for (StepResponse& response : *responses) {
    for (WorkflowStep& step : instance.steps) {
      if (step.id == response.first) {
        step.responses.push_back(std::move(response.second));
        break;
      }
    }
  }
  // Ordered by rowid and not by time, because activities written in one change can share the same
  // created_at.
  auto activities = query_all<WorkflowActivity>(
      connection,
      "SELECT id, action, description, metadata, user_id, user_name, user_email, created_at "
      "FROM workflow_activities WHERE instance_id = ? ORDER BY rowid",
      [](const sqlite::Statement& row) {
        WorkflowActivity activity;
        activity.id = row.column_text(0);
        activity.action = row.column_text(1);
        activity.description = row.column_text(2);
        activity.metadata = parse_json_column(row.column_text(3));
        activity.user_id = row.column_optional_text(4);
        activity.user_name = row.column_text(5);
        activity.user_email = row.column_text(6);
        activity.created_at = row.column_text(7);
        return activity;
      },
      id);
  if (!activities) {
    return activities.error();
  }
  instance.activities = std::move(*activities);
  return found;
}

// Writes what the plan decided, in the caller's transaction. Errors are returned at the first
// failing statement, with earlier ones already run, so it must not be called outside a
// transaction.
Result<void> apply_change(sqlite::Connection& connection, const WorkflowInstance& instance,
                          const WorkflowChange& change) {
  // Taken once, so that the response, the instance and its new activities carry the same time.
  const std::string at = now_iso();
  for (const WorkflowStepChange& step : change.steps) {
    // Adds 1 to the round for a new round and 0 otherwise, so a step in round 1 that is sent back
    // goes to 2. The instance id in the condition keeps a change from touching another instance's
    // steps; a step id that does not match changes nothing and gives no error.
    if (auto done = execute(connection,
                            "UPDATE workflow_instance_steps SET status = ?, round = round + ? "
                            "WHERE id = ? AND instance_id = ?",
                            step.status, step.new_round ? 1 : 0, step.step_id, instance.id);
        !done) {
      return done;
    }
  }
  // The round is stored as the plan gave it and is not taken from the step. A response for round 1
  // in a change that moves its step to round 2 is therefore kept but no longer read with the step.
  // Its time is the shared one, whatever the response holds.
  if (change.response) {
    const WorkflowResponse& response = change.response->response;
    if (auto done =
            execute(connection,
                    "INSERT INTO workflow_responses (id, step_id, round, user_id, "
                    "user_name, decision, comments, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    random_id(), change.response->step_id, change.response->round, response.user_id,
                    response.user_name, response.decision, response.comments, at);
        !done) {
      return done;
    }
  }
  // Copied into a 64-bit optional for binding; left empty, it is bound as NULL.
  std::optional<std::int64_t> current;
  if (change.current_step) {
    current = *change.current_step;
  }
  // COALESCE keeps the stored value where the change gives none, so one statement serves every mix
  // of the two. It runs even when both are missing, so updated_at moves with each change.
  if (auto done = execute(connection,
                          "UPDATE workflow_instances SET status = COALESCE(?, status), "
                          "current_step = COALESCE(?, current_step), updated_at = ? WHERE id = ?",
                          change.status, current, at, instance.id);
      !done) {
    return done;
  }
  for (const WorkflowActivity& activity : change.activities) {
    if (auto done = insert_activity_row(connection, instance.id, activity, at); !done) {
      return done;
    }
  }
  return {};
}

}  // namespace

// Takes its connections from the pool that the storage object hands over and opens none of its
// own.
WorkflowStore::WorkflowStore(Storage& storage) : pool_(storage.connection_pool()) {}

// Takes the connection as a parameter so that it can be part of a larger transaction, as in
// create_template. The id must be set by the caller; a given created_at is kept, and updated_at
// starts out equal to it.
Result<void> WorkflowStore::insert_template(sqlite::Connection& connection,
                                            const WorkflowTemplate& workflow_template) {
  const std::string at =
      workflow_template.created_at.empty() ? now_iso() : workflow_template.created_at;
  return execute(connection,
                 "INSERT INTO workflow_templates (id, organisation_id, project_id, name, "
                 "description, template_type, steps, created_by, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 workflow_template.id, workflow_template.organisation_id,
                 workflow_template.project_id, workflow_template.name,
                 workflow_template.description, workflow_template.template_type,
                 steps_column(workflow_template.steps), workflow_template.created_by, at, at);
}

// Switches a template on or off for a project. The pair of template and project is the key: the
// first call adds the row and later ones overwrite its switch and time, so repeating a call is
// harmless.
Result<void> WorkflowStore::insert_activation(sqlite::Connection& connection,
                                              const std::string& template_id,
                                              const std::string& project_id, bool active) {
  return execute(connection,
                 "INSERT INTO workflow_template_activations (template_id, project_id, is_active, "
                 "updated_at) VALUES (?, ?, ?, ?) ON CONFLICT (template_id, project_id) "
                 "DO UPDATE SET is_active = excluded.is_active, updated_at = excluded.updated_at",
                 template_id, project_id, active, now_iso());
}

// Reports a taken id as its own outcome, so a caller can tell it from a database error. Check and
// insert share one write transaction, so no other writer can use the id between them.
Result<WorkflowWrite> WorkflowStore::create_template(const WorkflowTemplate& workflow_template) {
  auto connection = pool_.acquire();
  return in_write_transaction<WorkflowWrite>(*connection, [&]() -> Result<WorkflowWrite> {
    auto taken = query_one<int>(
        *connection, "SELECT 1 FROM workflow_templates WHERE id = ?",
        [](const sqlite::Statement&) { return 1; }, workflow_template.id);
    if (!taken) {
      return taken.error();
    }
    if (*taken) {
      return WorkflowWrite::id_taken;
    }
    if (auto made = insert_template(*connection, workflow_template); !made) {
      return made.error();
    }
    return WorkflowWrite::done;
  });
}

Result<std::optional<WorkflowTemplate>> WorkflowStore::find_template(const std::string& id) {
  auto connection = pool_.acquire();
  return select_template(*connection, id);
}

// Lists the organisation's templates and, with a project id, that project's own as well. Without
// one, comparing to NULL is never true, so only organisation templates remain. A missing type
// turns its filter off.
Result<std::vector<WorkflowTemplate>> WorkflowStore::list_templates(
    const std::string& organisation_id, const std::optional<std::string>& project_id,
    const std::optional<std::string>& template_type) {
  auto connection = pool_.acquire();
  // The numbered parameters are used more than once, and the values are bound in that order:
  // project, organisation, type. The project test of the join sits in ON, because in WHERE it
  // would drop templates that the project has no switch for. IS NOT NULL sorts as 0 before 1, so
  // organisation templates come first; the id settles equal names.
  auto found = query_all<WorkflowTemplate>(
      *connection,
      "SELECT " + std::string(kTemplateColumns) +
          ", a.is_active FROM workflow_templates t "
          "LEFT JOIN workflow_template_activations a ON a.template_id = t.id AND a.project_id = ?1 "
          "WHERE t.organisation_id = ?2 AND (t.project_id IS NULL OR t.project_id = ?1) "
          "AND (?3 IS NULL OR t.template_type = ?3) "
          "ORDER BY t.project_id IS NOT NULL, t.name COLLATE NOCASE, t.name, t.id",
      [&project_id](const sqlite::Statement& row) {
        WorkflowTemplate found_template = read_template(row);
        // Only an organisation template seen from a project has a switch. Without a switch row the
        // column is NULL, which SQLite reads as 0, so such a template is listed as not active.
        if (project_id && !found_template.project_id) {
          found_template.is_active = row.column_int(10) != 0;
        }
        return found_template;
      },
      project_id, organisation_id, template_type);
  if (!found) {
    return found.error();
  }
  if (auto named = name_reviewers(*connection, *found); !named) {
    return named.error();
  }
  return found;
}

// Replaces the name, description, type and the whole list of steps; organisation, project and
// creator stay as they were. False means that no template has this id. Saving equal values still
// counts as a change, since SQLite counts the rows matched.
Result<bool> WorkflowStore::update_template(const WorkflowTemplate& workflow_template) {
  auto connection = pool_.acquire();
  auto done = execute(*connection,
                      "UPDATE workflow_templates SET name = ?, description = ?, template_type = ?, "
                      "steps = ?, updated_at = ? WHERE id = ?",
                      workflow_template.name, workflow_template.description,
                      workflow_template.template_type, steps_column(workflow_template.steps),
                      now_iso(), workflow_template.id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

// False means that there was nothing to delete, which is not an error.
Result<bool> WorkflowStore::delete_template(const std::string& id) {
  auto connection = pool_.acquire();
  auto done = execute(*connection, "DELETE FROM workflow_templates WHERE id = ?", id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

Result<void> WorkflowStore::set_template_active(const std::string& template_id,
                                                const std::string& project_id, bool active) {
  auto connection = pool_.acquire();
  return insert_activation(*connection, template_id, project_id, active);
}

// Starts a workflow for a record, with its steps and first activities. Ids of the instance and its
// steps come from the caller. Responses held in the steps are not written, so a new instance is
// expected to have none.
Result<WorkflowWrite> WorkflowStore::create_instance(const WorkflowInstance& instance) {
  auto connection = pool_.acquire();
  return in_write_transaction<WorkflowWrite>(*connection, [&]() -> Result<WorkflowWrite> {
    // Allows one active instance per record. Completed or cancelled ones do not count, so a record
    // can go through approval again. Within the write transaction no second instance can be
    // started between this check and the insert.
    auto running = query_one<int>(
        *connection,
        "SELECT 1 FROM workflow_instances WHERE project_id = ? AND record_kind = ? "
        "AND record_id = ? AND status = 'active'",
        [](const sqlite::Statement&) { return 1; }, instance.project_id, instance.record_kind,
        instance.record_id);
    if (!running) {
      return running.error();
    }
    if (*running) {
      return WorkflowWrite::already_active;
    }
    // Serves as the created and updated time of the instance and as the default for activities
    // that bring no time.
    const std::string at = instance.created_at.empty() ? now_iso() : instance.created_at;
    if (auto done = execute(*connection,
                            "INSERT INTO workflow_instances (id, organisation_id, project_id, "
                            "record_kind, record_id, template_id, template_name, status, "
                            "current_step, started_by, created_at, updated_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            instance.id, instance.organisation_id, instance.project_id,
                            instance.record_kind, instance.record_id, instance.template_id,
                            instance.template_name, instance.status, instance.current_step,
                            instance.started_by, at, at);
        !done) {
      return done.error();
    }
    // The instance row goes in before its steps and activities, since both refer to its id.
    for (const WorkflowStep& step : instance.steps) {
      if (auto done = execute(*connection,
                              "INSERT INTO workflow_instance_steps (id, instance_id, step_order, "
                              "name, description, reviewers, status, round) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                              step.id, instance.id, step.order, step.name, step.description,
                              reviewers_column(step.reviewers), step.status, step.round);
          !done) {
        return done.error();
      }
    }
    for (const WorkflowActivity& activity : instance.activities) {
      if (auto done = insert_activity_row(*connection, instance.id, activity, at); !done) {
        return done.error();
      }
    }
    return WorkflowWrite::done;
  });
}

Result<std::optional<WorkflowInstance>> WorkflowStore::find_instance(const std::string& id) {
  auto connection = pool_.acquire();
  return select_instance(*connection, id);
}

// Gives the record's latest instance whatever its status, so an ended workflow is still found when
// no newer one exists. The rowid decides between two created at the same time.
Result<std::optional<WorkflowInstance>> WorkflowStore::find_record_instance(
    const std::string& project_id, const std::string& record_kind, const std::string& record_id) {
  auto connection = pool_.acquire();
  auto id = query_one<std::string>(
      *connection,
      "SELECT id FROM workflow_instances WHERE project_id = ? AND record_kind = ? "
      "AND record_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1",
      [](const sqlite::Statement& row) { return row.column_text(0); }, project_id, record_kind,
      record_id);
  if (!id) {
    return id.error();
  }
  // No instance for the record is a normal answer and gives an empty result; only a failed query
  // is an error.
  if (!*id) {
    return std::optional<WorkflowInstance>();
  }
  return select_instance(*connection, **id);
}

// Lists a project's active instances, oldest first and each fully loaded. That takes one query for
// the ids and four per instance, so three instances need 13.
Result<std::vector<WorkflowInstance>> WorkflowStore::list_active_instances(
    const std::string& project_id) {
  auto connection = pool_.acquire();
  // The read transaction holds one view of the database for the id query and all the loads;
  // otherwise an instance could end or change between them.
  auto transaction = sqlite::Transaction::begin(*connection, sqlite::Transaction::Mode::read);
  if (!transaction) {
    return transaction.error();
  }
  auto ids = query_all<std::string>(
      *connection,
      "SELECT id FROM workflow_instances WHERE project_id = ? AND status = 'active' "
      "ORDER BY created_at, rowid",
      [](const sqlite::Statement& row) { return row.column_text(0); }, project_id);
  if (!ids) {
    return ids.error();
  }
  std::vector<WorkflowInstance> instances;
  for (const std::string& id : *ids) {
    auto found = select_instance(*connection, id);
    if (!found) {
      return found.error();
    }
    if (*found) {
      instances.push_back(std::move(**found));
    }
  }
  return instances;
}

// The one way here to change an existing instance. An empty result means that the id is unknown,
// and the plan is then not called. The plan gets the state as it is inside the write transaction,
// so two people answering at once are handled one after the other, the second seeing what the
// first did.
Result<std::optional<WorkflowInstance>> WorkflowStore::update_instance(
    const std::string& id,
    const std::function<std::optional<WorkflowChange>(const WorkflowInstance&)>& plan) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::optional<WorkflowInstance>>(
      *connection, [&]() -> Result<std::optional<WorkflowInstance>> {
        auto found = select_instance(*connection, id);
        if (!found || !*found) {
          return found;
        }
        // The plan runs while the write transaction is open. It should be quick and must not write
        // through another connection, because SQLite lets only one writer in at a time.
        const std::optional<WorkflowChange> change = plan(**found);
        // A plan that gives no change leaves the instance as it was, and the caller still gets it
        // back. The result looks the same as after a change, so a plan that refuses has to pass on
        // the reason itself.
        if (!change) {
          return found;
        }
        if (auto applied = apply_change(*connection, **found, *change); !applied) {
          return applied.error();
        }
        // Reads the instance again and does not patch the copy in memory, so the caller sees the
        // new rounds, ids and times as they were stored.
        return select_instance(*connection, id);
      });
}

// Removes all of a record's instances, ended ones as well as an active one. The number returned is
// of instance rows only, as SQLite's count leaves out rows removed by foreign key actions.
Result<std::int64_t> WorkflowStore::delete_record_instances(const std::string& project_id,
                                                            const std::string& record_kind,
                                                            const std::string& record_id) {
  auto connection = pool_.acquire();
  auto done = execute(*connection,
                      "DELETE FROM workflow_instances WHERE project_id = ? AND record_kind = ? "
                      "AND record_id = ?",
                      project_id, record_kind, record_id);
  if (!done) {
    return done.error();
  }
  return connection->changes();
}

}  // namespace ostrel::service
