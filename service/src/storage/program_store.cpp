// Programs, their calendars and exceptions, tasks and dependencies.

#include "storage/program_store.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/program_writes.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// The order here is a contract with read_program, which reads by position: a column added, dropped
// or moved must change there too. list_program_summaries appends its computed columns behind these
// thirteen, so a longer list also shifts the indexes it reads from 13 on.
constexpr std::string_view kProgramColumns =
    "id, project_id, name, description, project_start_date, status_date, default_calendar_id, "
    "default_scheduling_mode, critical_path_threshold, settings, created_by, created_at, "
    "updated_at";

// Reads columns 0 to 12 of a row selected with kProgramColumns and ignores whatever follows them,
// which lets the plain program queries and the summary query share it.
ProgramRow read_program(const sqlite::Statement& row) {
  ProgramRow program;
  program.id = row.column_text(0);
  program.project_id = row.column_text(1);
  program.name = row.column_text(2);
  program.description = row.column_optional_text(3);
  program.project_start_date = row.column_optional_text(4);
  program.status_date = row.column_optional_text(5);
  program.default_calendar_id = row.column_optional_text(6);
  program.default_scheduling_mode = row.column_text(7);
  program.critical_path_threshold = static_cast<int>(row.column_int(8));
  program.settings = parse_json_column(row.column_text(9));
  program.created_by = row.column_optional_text(10);
  program.created_at = row.column_text(11);
  program.updated_at = row.column_text(12);
  return program;
}

// The "c." prefix means every query using this list must alias program_calendars as c.
// read_calendar takes the columns by position, so the two change together.
constexpr std::string_view kCalendarColumns =
    "c.id, c.program_id, c.name, c.working_days, c.hours_per_day, c.start_hour, c.end_hour, "
    "c.created_at";

// Rebuilds a calendar from one row. The working days are stored as a JSON array in a single text
// column, as days_json writes them, and are unpacked here one by one.
CalendarRow read_calendar(const sqlite::Statement& row) {
  CalendarRow calendar;
  calendar.id = row.column_text(0);
  calendar.program_id = row.column_text(1);
  calendar.name = row.column_text(2);
  // A fresh WorkingPattern already holds Monday to Friday. Without this clear, a stored [1,2]
  // would come back as 1,2,3,4,5,1,2.
  calendar.pattern.working_days.clear();
  const nlohmann::json days = parse_json_column(row.column_text(3));
  // Stored JSON that is not an array leaves the list empty; it does not bring back the Monday to
  // Friday default, which was cleared above.
  if (days.is_array()) {
    for (const auto& day : days) {
      // Elements that are not integers are skipped and the rest kept, so [1,"2",3] reads as 1 and
      // 3. This check also keeps get<int> away from values it would throw on.
      if (day.is_number_integer()) {
        calendar.pattern.working_days.push_back(day.get<int>());
      }
    }
  }
  calendar.pattern.hours_per_day = static_cast<int>(row.column_int(4));
  calendar.pattern.start_hour = row.column_text(5);
  calendar.pattern.end_hour = row.column_text(6);
  calendar.created_at = row.column_text(7);
  return calendar;
}

// Prefixed for the joins with program_calendars, which has an id column as well; queries must
// alias the exceptions table as e. The table's created_at is left out because CalendarExceptionRow
// has no field for it.
constexpr std::string_view kExceptionColumns =
    "e.id, e.calendar_id, e.start_date, e.end_date, e.description, e.is_non_working";

CalendarExceptionRow read_exception(const sqlite::Statement& row) {
  CalendarExceptionRow exception;
  exception.id = row.column_text(0);
  exception.calendar_id = row.column_text(1);
  exception.start_date = row.column_text(2);
  exception.end_date = row.column_text(3);
  exception.description = row.column_optional_text(4);
  // SQLite has no boolean type, so the flag is kept as an integer and any nonzero value reads as
  // true.
  exception.is_non_working = row.column_int(5) != 0;
  return exception;
}

// read_task and this list agree by position, 0 to 24. insert_task names the same columns in the
// same order but spells them out itself, so a new task column has to be added in all three places.
constexpr std::string_view kTaskColumns =
    "id, program_id, parent_id, name, duration, is_estimated, start_date, finish_date, "
    "completion_percent, scheduling_mode, constraint_type, constraint_date, deadline, "
    "calendar_id, priority, resources, notes, sort_order, outline_level, bar_style, location_id, "
    "cost_budget, cost_actual, created_at, updated_at";

// Turns one row selected with kTaskColumns into a task. Nullable columns become empty optionals,
// while the two JSON columns, resources and bar_style, each get their own handling of odd or
// absent values.
TaskRow read_task(const sqlite::Statement& row) {
  TaskRow task;
  task.id = row.column_text(0);
  task.program_id = row.column_text(1);
  task.parent_id = row.column_optional_text(2);
  task.name = row.column_text(3);
  task.duration = static_cast<int>(row.column_int(4));
  task.is_estimated = row.column_int(5) != 0;
  task.start_date = row.column_optional_text(6);
  task.finish_date = row.column_optional_text(7);
  task.completion_percent = static_cast<int>(row.column_int(8));
  task.scheduling_mode = row.column_text(9);
  task.constraint_type = row.column_text(10);
  task.constraint_date = row.column_optional_text(11);
  task.deadline = row.column_optional_text(12);
  task.calendar_id = row.column_optional_text(13);
  task.priority = static_cast<int>(row.column_int(14));
  task.resources = parse_json_column(row.column_text(15));
  // Callers can count on resources being an array: any other JSON in the column, such as an object
  // or null, is replaced with an empty one.
  if (!task.resources.is_array()) {
    task.resources = nlohmann::json::array();
  }
  task.notes = row.column_optional_text(16);
  task.sort_order = row.column_text(17);
  task.outline_level = static_cast<int>(row.column_int(18));
  const auto style = row.column_optional_text(19);
  // SQL NULL becomes JSON null, which stands for the default style. json_or_null makes the reverse
  // step on insert, so an unset style survives a write and a read unchanged.
  task.bar_style = style ? parse_json_column(*style) : nlohmann::json();
  task.location_id = row.column_optional_text(20);
  task.cost_budget = row.column_optional_text(21);
  task.cost_actual = row.column_optional_text(22);
  task.created_at = row.column_text(23);
  task.updated_at = row.column_text(24);
  return task;
}

// Read by position in read_dependency, 0 to 6; keep the two in step.
constexpr std::string_view kDependencyColumns =
    "id, program_id, from_task_id, to_task_id, type, lag_days, created_at";

DependencyRow read_dependency(const sqlite::Statement& row) {
  DependencyRow dependency;
  dependency.id = row.column_text(0);
  dependency.program_id = row.column_text(1);
  dependency.from_task_id = row.column_text(2);
  dependency.to_task_id = row.column_text(3);
  dependency.type = row.column_text(4);
  dependency.lag_days = static_cast<int>(row.column_int(5));
  dependency.created_at = row.column_text(6);
  return dependency;
}

// Gives the stored form of the working days: sorted and without repeats, which WorkingPattern
// promises its readers. The sort must come first because std::unique only drops neighbouring
// duplicates: {5,1,3,1} becomes {1,1,3,5}, then "[1,3,5]". An empty list is stored as "[]". The
// caller's vector is left as it was.
std::string days_json(const std::vector<int>& days) {
  std::vector<int> sorted = days;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return nlohmann::json(sorted).dump();
}

// Keeps JSON null out of the column as text: dump() would give the four letters "null", while an
// empty optional is bound as SQL NULL. An empty object is not null and is stored as "{}".
std::optional<std::string> json_or_null(const nlohmann::json& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  return value.dump();
}

// Writes the row exactly as given, timestamps and default calendar included. The values are bound
// by position, so the argument order must follow the column list in the statement.
Result<void> insert_program(sqlite::Connection& connection, const ProgramRow& program) {
  return execute(connection,
                 "INSERT INTO programs (id, project_id, name, description, project_start_date, "
                 "status_date, default_calendar_id, default_scheduling_mode, "
                 "critical_path_threshold, settings, created_by, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 program.id, program.project_id, program.name, program.description,
                 program.project_start_date, program.status_date, program.default_calendar_id,
                 program.default_scheduling_mode, program.critical_path_threshold,
                 program.settings.dump(), program.created_by, program.created_at,
                 program.updated_at);
}

// Stores the working days through days_json, so a calendar may be passed in with unsorted or
// repeated days and still be read back sorted.
Result<void> insert_calendar(sqlite::Connection& connection, const CalendarRow& calendar) {
  return execute(connection,
                 "INSERT INTO program_calendars (id, program_id, name, working_days, "
                 "hours_per_day, start_hour, end_hour, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 calendar.id, calendar.program_id, calendar.name,
                 days_json(calendar.pattern.working_days), calendar.pattern.hours_per_day,
                 calendar.pattern.start_hour, calendar.pattern.end_hour, calendar.created_at);
}

// The creation time is a parameter because CalendarExceptionRow does not carry one; a caller
// writing several exceptions passes the same value to each so they share one time.
Result<void> insert_exception(sqlite::Connection& connection, const CalendarExceptionRow& exception,
                              const std::string& now) {
  return execute(connection,
                 "INSERT INTO program_calendar_exceptions (id, calendar_id, start_date, end_date, "
                 "description, is_non_working, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 exception.id, exception.calendar_id, exception.start_date, exception.end_date,
                 exception.description, exception.is_non_working, now);
}

// Binds 25 values by position. The resources always go in as JSON text, while the bar style goes
// through json_or_null so that an unset one ends up as SQL NULL.
Result<void> insert_task(sqlite::Connection& connection, const TaskRow& task) {
  return execute(
      connection,
      "INSERT INTO program_tasks (id, program_id, parent_id, name, duration, is_estimated, "
      "start_date, finish_date, completion_percent, scheduling_mode, constraint_type, "
      "constraint_date, deadline, calendar_id, priority, resources, notes, sort_order, "
      "outline_level, bar_style, location_id, cost_budget, cost_actual, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      task.id, task.program_id, task.parent_id, task.name, task.duration, task.is_estimated,
      task.start_date, task.finish_date, task.completion_percent, task.scheduling_mode,
      task.constraint_type, task.constraint_date, task.deadline, task.calendar_id, task.priority,
      task.resources.dump(), task.notes, task.sort_order, task.outline_level,
      json_or_null(task.bar_style), task.location_id, task.cost_budget, task.cost_actual,
      task.created_at, task.updated_at);
}

Result<void> insert_dependency(sqlite::Connection& connection, const DependencyRow& dependency) {
  return execute(connection,
                 "INSERT INTO program_dependencies (id, program_id, from_task_id, to_task_id, "
                 "type, lag_days, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 dependency.id, dependency.program_id, dependency.from_task_id,
                 dependency.to_task_id, dependency.type, dependency.lag_days,
                 dependency.created_at);
}

// Marks the program as changed when something inside it was. Callers run it within the same
// transaction as their own change, so the new time and the change are committed together. An id
// that matches no row changes nothing and is not an error.
Result<void> touch_program(sqlite::Connection& connection, const std::string& program_id) {
  return execute(connection, "UPDATE programs SET updated_at = ? WHERE id = ?", now_iso(),
                 program_id);
}

// Tells whether the calendar exists and belongs to this program. False covers both an unknown id
// and a calendar of another program; a failed query is returned as an error, so callers have to
// test the Result before its value.
Result<bool> calendar_of_program(sqlite::Connection& connection, const std::string& program_id,
                                 const std::string& calendar_id) {
  auto found = query_one<int>(
      connection, "SELECT 1 FROM program_calendars WHERE id = ? AND program_id = ?",
      [](const sqlite::Statement&) { return 1; }, calendar_id, program_id);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

// Packs a list of ids into one JSON text, so a query can bind it as a single parameter and expand
// it with json_each whatever its length. An empty list becomes "[]", which expands to no rows, so
// the IN test matches nothing.
std::string ids_json(const std::vector<std::string>& ids) { return nlohmann::json(ids).dump(); }

}  // namespace

namespace storage_detail {

// Opens no transaction of its own: it stops at the first failure and leaves the rows already
// inserted to the caller, who must run it inside a write transaction. Rows go in after those they
// refer to: the program, its calendars, their exceptions, the tasks, and last the dependencies,
// which name two tasks each.
Result<void> insert_program_model(sqlite::Connection& connection, const ProgramModel& model) {
  // The default calendar is named once its calendar exists.
  ProgramRow program = model.program;
  // Program and calendar point at each other, the calendar through program_id and the program
  // through its default, so neither could go in first with both links set. Only the local copy is
  // cleared; the model keeps its value for the closing UPDATE.
  program.default_calendar_id.reset();
  if (auto done = insert_program(connection, program); !done) {
    return done;
  }
  for (const CalendarRow& calendar : model.calendars) {
    if (auto done = insert_calendar(connection, calendar); !done) {
      return done;
    }
  }
  // Taken once, so all exceptions of the model get the same creation time.
  const std::string now = now_iso();
  for (const CalendarExceptionRow& exception : model.exceptions) {
    if (auto done = insert_exception(connection, exception, now); !done) {
      return done;
    }
  }
  // Tasks are inserted in the order the model lists them; nothing here sorts parents before
  // children.
  for (const TaskRow& task : model.tasks) {
    if (auto done = insert_task(connection, task); !done) {
      return done;
    }
  }
  for (const DependencyRow& dependency : model.dependencies) {
    if (auto done = insert_dependency(connection, dependency); !done) {
      return done;
    }
  }
  // Runs for a model without a default calendar too, where it simply writes NULL over NULL. It
  // leaves updated_at alone, so the program keeps the time the model gave it.
  return execute(connection, "UPDATE programs SET default_calendar_id = ? WHERE id = ?",
                 model.program.default_calendar_id, program.id);
}

}  // namespace storage_detail

// Builds the whole model in memory, writes it through insert_model and returns that same model
// without reading it back. Fields not set here keep the defaults of ProgramRow: "auto" scheduling,
// a threshold of 0 and empty settings. Both timestamps start equal.
Result<ProgramModel> ProgramStore::create_program(const NewProgram& fresh) {
  const std::string now = now_iso();
  ProgramModel model;
  model.program.id = random_id();
  model.program.project_id = fresh.project_id;
  model.program.name = fresh.name;
  model.program.description = fresh.description;
  model.program.project_start_date = fresh.project_start_date;
  model.program.created_by = fresh.created_by;
  model.program.created_at = now;
  model.program.updated_at = now;
  // Every new program gets one calendar. Its pattern is not set here, so it takes the
  // WorkingPattern defaults: Monday to Friday, 8 hours, 07:00 to 15:00.
  CalendarRow standard;
  standard.id = random_id();
  standard.program_id = model.program.id;
  standard.name = std::string(kStandardCalendarName);
  standard.created_at = now;
  model.calendars.push_back(standard);
  model.program.default_calendar_id = standard.id;
  if (auto done = insert_model(model); !done) {
    return done.error();
  }
  return model;
}

// Takes a connection and wraps insert_program_model in one write transaction, which that function
// needs in order not to leave half a program behind on failure.
Result<void> ProgramStore::insert_model(const ProgramModel& model) {
  auto connection = pool_.acquire();
  return in_write_transaction<void>(
      *connection, [&]() -> Result<void> { return insert_program_model(*connection, model); });
}

// Programs with the same name are ordered by creation time. A project without programs, or an
// unknown one, gives an empty list, not an error.
Result<std::vector<ProgramRow>> ProgramStore::list_programs(const std::string& project_id) {
  auto connection = pool_.acquire();
  return query_all<ProgramRow>(*connection,
                               "SELECT " + std::string(kProgramColumns) +
                                   " FROM programs WHERE project_id = ? ORDER BY name, created_at",
                               read_program, project_id);
}

// Computes the figures in the database, one subquery per figure, without loading the tasks.
// Example for completion: a 2-day leaf at 100 and a 0-day milestone at 0 give (2*100 + 1*0) / (2 +
// 1) = 66.67, rounded to 67. The factor 1.0 forces a division with decimals, and a program without
// tasks ends at 0 through NULLIF and COALESCE.
Result<std::vector<ProgramSummary>> ProgramStore::list_program_summaries(
    const std::string& project_id) {
  auto connection = pool_.acquire();
  // Completion is weighted by duration over the leaf tasks (a milestone weighs as one day);
  // summaries only repeat their children.
  const std::string sql =
      "SELECT " + std::string(kProgramColumns) +
      ", (SELECT COUNT(*) FROM program_tasks t WHERE t.program_id = p.id), "
      "(SELECT CAST(ROUND(COALESCE(SUM(t.completion_percent * MAX(t.duration, 1)) * 1.0 / "
      "NULLIF(SUM(MAX(t.duration, 1)), 0), 0)) AS INTEGER) FROM program_tasks t "
      "WHERE t.program_id = p.id AND NOT EXISTS (SELECT 1 FROM program_tasks c "
      "WHERE c.program_id = p.id AND c.parent_id = t.id)), "
      "(SELECT MIN(t.start_date) FROM program_tasks t WHERE t.program_id = p.id), "
      "(SELECT MAX(COALESCE(t.finish_date, t.start_date)) FROM program_tasks t "
      "WHERE t.program_id = p.id), "
      "(SELECT TRIM(u.first_name || ' ' || u.last_name) FROM users u WHERE u.id = p.created_by) "
      "FROM programs p WHERE p.project_id = ? ORDER BY p.name, p.created_at";
  // The task count includes summary tasks, unlike the completion. The start and finish use MIN and
  // MAX on text, which works because "YYYY-MM-DD" sorts by date; a task without a finish counts
  // with its start. The creator's name is empty when no user matches or when either name part is
  // NULL, since joining with NULL gives NULL.
  return query_all<ProgramSummary>(
      *connection, sql,
      [](const sqlite::Statement& row) {
        ProgramSummary summary;
        summary.program = read_program(row);
        // The first 13 columns, 0 to 12, belong to read_program, so the computed ones start at 13
        // in the order the statement lists them.
        summary.task_count = row.column_int(13);
        summary.completion_percent = static_cast<int>(row.column_int(14));
        summary.earliest_start = row.column_optional_text(15);
        summary.latest_finish = row.column_optional_text(16);
        summary.created_by_name = row.column_optional_text(17);
        return summary;
      },
      project_id);
}

// Both ids have to match, so a program asked for under another project is reported as not found: a
// successful Result holding an empty optional.
Result<std::optional<ProgramRow>> ProgramStore::find_program(const std::string& project_id,
                                                             const std::string& program_id) {
  auto connection = pool_.acquire();
  return query_one<ProgramRow>(
      *connection,
      "SELECT " + std::string(kProgramColumns) + " FROM programs WHERE id = ? AND project_id = ?",
      read_program, program_id, project_id);
}

// Has three outcomes: an error, an empty optional when the project has no such program, or the
// full model. The program row is read first, so the other four queries run only once it is known
// to belong to the project.
Result<std::optional<ProgramModel>> ProgramStore::read_model(const std::string& project_id,
                                                             const std::string& program_id) {
  // Declared before the transaction on purpose or not, the order matters: locals are destroyed in
  // reverse, so the transaction object goes away while the connection is still held.
  auto connection = pool_.acquire();
  // One read transaction, so the parts belong to one state of the program.
  auto transaction = sqlite::Transaction::begin(*connection, sqlite::Transaction::Mode::read);
  if (!transaction) {
    return transaction.error();
  }
  auto program = query_one<ProgramRow>(
      *connection,
      "SELECT " + std::string(kProgramColumns) + " FROM programs WHERE id = ? AND project_id = ?",
      read_program, program_id, project_id);
  if (!program) {
    return program.error();
  }
  // The Result succeeded but its optional is empty, which means not found. The typed empty
  // optional keeps this apart from an error.
  if (!*program) {
    return std::optional<ProgramModel>();
  }
  ProgramModel model;
  model.program = std::move(**program);
  auto calendars = query_all<CalendarRow>(*connection,
                                          "SELECT " + std::string(kCalendarColumns) +
                                              " FROM program_calendars c WHERE c.program_id = ? "
                                              "ORDER BY c.name, c.created_at",
                                          read_calendar, program_id);
  // An exception knows only its calendar, so the join is what ties it to the program. The id as
  // last sort key keeps the order stable for exceptions with equal dates.
  auto exceptions = query_all<CalendarExceptionRow>(
      *connection,
      "SELECT " + std::string(kExceptionColumns) +
          " FROM program_calendar_exceptions e JOIN program_calendars c ON c.id = e.calendar_id "
          "WHERE c.program_id = ? ORDER BY e.start_date, e.end_date, e.id",
      read_exception, program_id);
  // Parents before children, siblings by position, so the list reads as the outline does.
  auto tasks = query_all<TaskRow>(*connection,
                                  "SELECT " + std::string(kTaskColumns) +
                                      " FROM program_tasks WHERE program_id = ? "
                                      "ORDER BY outline_level, CAST(sort_order AS REAL), id",
                                  read_task, program_id);
  auto dependencies = query_all<DependencyRow>(*connection,
                                               "SELECT " + std::string(kDependencyColumns) +
                                                   " FROM program_dependencies WHERE program_id "
                                                   "= ? ORDER BY created_at, id",
                                               read_dependency, program_id);
  // All four queries have run by now, and this one check covers them. If several failed, the error
  // returned is the first in the order calendars, exceptions, tasks, dependencies. The results may
  // only be dereferenced after it.
  if (!calendars || !exceptions || !tasks || !dependencies) {
    return !calendars    ? calendars.error()
           : !exceptions ? exceptions.error()
           : !tasks      ? tasks.error()
                         : dependencies.error();
  }
  model.calendars = std::move(*calendars);
  model.exceptions = std::move(*exceptions);
  model.tasks = std::move(*tasks);
  model.dependencies = std::move(*dependencies);
  return std::optional<ProgramModel>(std::move(model));
}

// Fetches the calendars of several programs with one query. The rows are sorted by name across all
// of them, not grouped, so callers tell them apart by program_id.
Result<std::vector<CalendarRow>> ProgramStore::list_calendars(
    const std::vector<std::string>& program_ids) {
  auto connection = pool_.acquire();
  return query_all<CalendarRow>(
      *connection,
      "SELECT " + std::string(kCalendarColumns) +
          " FROM program_calendars c WHERE c.program_id IN (SELECT value FROM json_each(?)) "
          "ORDER BY c.name, c.created_at",
      read_calendar, ids_json(program_ids));
}

// Covers the exceptions of several programs at once. The rows carry a calendar_id but no program
// id, so matching them to a program goes through its calendars, as list_calendars returns them.
Result<std::vector<CalendarExceptionRow>> ProgramStore::list_exceptions(
    const std::vector<std::string>& program_ids) {
  auto connection = pool_.acquire();
  return query_all<CalendarExceptionRow>(
      *connection,
      "SELECT " + std::string(kExceptionColumns) +
          " FROM program_calendar_exceptions e JOIN program_calendars c ON c.id = e.calendar_id "
          "WHERE c.program_id IN (SELECT value FROM json_each(?)) "
          "ORDER BY e.start_date, e.end_date, e.id",
      read_exception, ids_json(program_ids));
}

// Returns false, with nothing written, when the change names a calendar that is not this
// program's. Dates and default calendar are nested optionals: the outer one says whether to change
// the column, the inner one holds the new value. A status_date set to an empty inner value binds
// ?3 true and ?4 NULL and clears the column; an empty outer one binds ?3 false and keeps it.
Result<bool> ProgramStore::update_settings(const std::string& program_id,
                                           const ProgramSettingsChange& change) {
  auto connection = pool_.acquire();
  return in_write_transaction<bool>(*connection, [&]() -> Result<bool> {
    // Only a change to an actual calendar needs the check; clearing the default names none.
    // Scheduling mode and threshold cannot be cleared, so COALESCE is enough for them: NULL keeps
    // the stored value, while a threshold of 0 is not NULL and is stored.
    if (change.default_calendar_id && *change.default_calendar_id) {
      auto known = calendar_of_program(*connection, program_id, **change.default_calendar_id);
      if (!known) {
        return known.error();
      }
      if (!*known) {
        return false;
      }
    }
    // Each column keeps its value unless the change names it (?N flags which do).
    auto done = execute(*connection,
                        "UPDATE programs SET "
                        "project_start_date = CASE WHEN ?1 THEN ?2 ELSE project_start_date END, "
                        "status_date = CASE WHEN ?3 THEN ?4 ELSE status_date END, "
                        "default_calendar_id = CASE WHEN ?5 THEN ?6 ELSE default_calendar_id END, "
                        "default_scheduling_mode = COALESCE(?7, default_scheduling_mode), "
                        "critical_path_threshold = COALESCE(?8, critical_path_threshold), "
                        "updated_at = ?9 WHERE id = ?10",
                        change.project_start_date.has_value(),
                        change.project_start_date.value_or(std::optional<std::string>()),
                        change.status_date.has_value(),
                        change.status_date.value_or(std::optional<std::string>()),
                        change.default_calendar_id.has_value(),
                        change.default_calendar_id.value_or(std::optional<std::string>()),
                        change.default_scheduling_mode,
                        change.critical_path_threshold
                            ? std::optional<std::int64_t>(*change.critical_path_threshold)
                            : std::nullopt,
                        now_iso(), program_id);
    if (!done) {
      return done.error();
    }
    return true;
  });
}

// The new calendar starts with the default WorkingPattern, since only a name is given;
// update_calendar can change it later. The returned row is the one that was inserted.
Result<CalendarRow> ProgramStore::create_calendar(const std::string& program_id,
                                                  const std::string& name) {
  CalendarRow calendar;
  calendar.id = random_id();
  calendar.program_id = program_id;
  calendar.name = name;
  calendar.created_at = now_iso();
  auto connection = pool_.acquire();
  return in_write_transaction<CalendarRow>(*connection, [&]() -> Result<CalendarRow> {
    if (auto done = insert_calendar(*connection, calendar); !done) {
      return done.error();
    }
    // Shares the transaction with the insert, so the program's change time never moves without the
    // calendar being there.
    if (auto done = touch_program(*connection, program_id); !done) {
      return done.error();
    }
    return calendar;
  });
}

// Checks everything first and writes afterwards. The two not-found outcomes are ordinary return
// values, not errors, so they have to be settled before the first write instead of relying on a
// rollback.
Result<CalendarChangeOutcome> ProgramStore::update_calendar(const std::string& program_id,
                                                            const CalendarChange& change) {
  auto connection = pool_.acquire();
  return in_write_transaction<CalendarChangeOutcome>(
      *connection, [&]() -> Result<CalendarChangeOutcome> {
        // The UPDATE of the calendar further down matches by id alone; this check is what confines
        // it to the given program.
        auto known = calendar_of_program(*connection, program_id, change.calendar_id);
        if (!known) {
          return known.error();
        }
        if (!*known) {
          return CalendarChangeOutcome::calendar_not_found;
        }
        // Every named exception must be this calendar's before anything changes.
        for (const ExceptionChange& line : change.exceptions) {
          // A line without an id adds an exception, so there is no stored row to look up.
          if (!line.id) {
            continue;
          }
          // Looks for the id within this calendar, so an exception of another calendar counts as
          // not found. The DELETE and UPDATE below match by id only and depend on this.
          auto found = query_one<int>(
              *connection,
              "SELECT 1 FROM program_calendar_exceptions WHERE id = ? AND calendar_id = ?",
              [](const sqlite::Statement&) { return 1; }, *line.id, change.calendar_id);
          if (!found) {
            return found.error();
          }
          if (!found->has_value()) {
            return CalendarChangeOutcome::exception_not_found;
          }
        }
        if (auto done = execute(*connection,
                                "UPDATE program_calendars SET name = ?, working_days = ?, "
                                "hours_per_day = ?, start_hour = ?, end_hour = ? WHERE id = ?",
                                change.name, days_json(change.pattern.working_days),
                                change.pattern.hours_per_day, change.pattern.start_hour,
                                change.pattern.end_hour, change.calendar_id);
            !done) {
          return done.error();
        }
        const std::string now = now_iso();
        for (const ExceptionChange& line : change.exceptions) {
          // Lines are applied in list order. One that asks for removal but has no id fits no
          // branch and is passed over; this counts on a default Result<void> meaning success.
          Result<void> done;
          if (line.id && line.remove) {
            done = execute(*connection, "DELETE FROM program_calendar_exceptions WHERE id = ?",
                           *line.id);
          } else if (line.id) {
            // Replaces the dates and the description as a whole: an empty description is written
            // as NULL and does not keep the old text. is_non_working and created_at stay as
            // stored.
            done = execute(*connection,
                           "UPDATE program_calendar_exceptions SET start_date = ?, end_date = ?, "
                           "description = ? WHERE id = ?",
                           line.start_date, line.end_date, line.description, *line.id);
          } else if (!line.remove) {
            CalendarExceptionRow added;
            added.id = random_id();
            added.calendar_id = change.calendar_id;
            added.start_date = line.start_date;
            added.end_date = line.end_date;
            added.description = line.description;
            // ExceptionChange has no field for this, so exceptions added here are always
            // non-working days.
            added.is_non_working = true;
            done = insert_exception(*connection, added, now);
          }
          if (!done) {
            return done.error();
          }
        }
        // Reached only when every line was applied, and run even if the new values equal the old
        // ones.
        if (auto done = touch_program(*connection, program_id); !done) {
          return done.error();
        }
        return CalendarChangeOutcome::saved;
      });
}

// Deletes the calendar, then clears the program's default if it pointed there; no other calendar
// takes its place. An unknown calendar is not an error but a result with both flags false.
Result<CalendarDeletion> ProgramStore::delete_calendar(const std::string& program_id,
                                                       const std::string& calendar_id) {
  auto connection = pool_.acquire();
  return in_write_transaction<CalendarDeletion>(*connection, [&]() -> Result<CalendarDeletion> {
    CalendarDeletion deletion;
    if (auto done =
            execute(*connection, "DELETE FROM program_calendars WHERE id = ? AND program_id = ?",
                    calendar_id, program_id);
        !done) {
      return done.error();
    }
    // The id and the program are both in the DELETE, so the row count answers whether the calendar
    // was this program's without a query beforehand. The count belongs to the latest change, so it
    // has to be read before the next statement runs.
    deletion.deleted = connection->changes() > 0;
    // Nothing was removed, so the program's default and its change time are left alone.
    if (!deletion.deleted) {
      return deletion;
    }
    if (auto done = execute(*connection,
                            "UPDATE programs SET default_calendar_id = NULL "
                            "WHERE id = ? AND default_calendar_id = ?",
                            program_id, calendar_id);
        !done) {
      return done.error();
    }
    // The UPDATE matches only if this calendar was the default, so a count above 0 means it was
    // cleared. It must be read before touch_program, whose own UPDATE would replace the count.
    deletion.cleared_default = connection->changes() > 0;
    if (auto done = touch_program(*connection, program_id); !done) {
      return done.error();
    }
    return deletion;
  });
}

}  // namespace ostrel::service
