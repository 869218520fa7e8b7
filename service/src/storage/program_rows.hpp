#pragma once

// A project's programs as the storage module keeps them: the program with its scheduling
// defaults, its working-day calendars and their exceptions, its tasks and the dependencies
// between them. Dates are "YYYY-MM-DD"; durations and lags are whole working days.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::service {

struct ProgramRow {
  std::string id;
  std::string project_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> project_start_date;
  std::optional<std::string> status_date;
  std::optional<std::string> default_calendar_id;
  std::string default_scheduling_mode = "auto";
  int critical_path_threshold = 0;
  nlohmann::json settings = nlohmann::json::object();
  std::optional<std::string> created_by;
  std::string created_at;
  std::string updated_at;
};

struct WorkingPattern {
  std::vector<int> working_days = {1, 2, 3, 4, 5};  // 0 Sunday .. 6 Saturday, sorted
  int hours_per_day = 8;
  std::string start_hour = "07:00";
  std::string end_hour = "15:00";
};

struct CalendarRow {
  std::string id;
  std::string program_id;
  std::string name;
  WorkingPattern pattern;
  std::string created_at;
};

struct CalendarExceptionRow {
  std::string id;
  std::string calendar_id;
  std::string start_date;
  std::string end_date;  // inclusive
  std::optional<std::string> description;
  bool is_non_working = true;
};

struct TaskRow {
  std::string id;
  std::string program_id;
  std::optional<std::string> parent_id;
  std::string name;
  int duration = 1;
  bool is_estimated = true;
  std::optional<std::string> start_date;
  std::optional<std::string> finish_date;
  int completion_percent = 0;
  std::string scheduling_mode = "auto";
  std::string constraint_type = "asap";
  std::optional<std::string> constraint_date;
  std::optional<std::string> deadline;
  std::optional<std::string> calendar_id;
  int priority = 500;
  nlohmann::json resources = nlohmann::json::array();
  std::optional<std::string> notes;
  std::string sort_order = "0";
  int outline_level = 0;
  nlohmann::json bar_style;  // null for the default style
  std::optional<std::string> location_id;
  std::optional<std::string> cost_budget;
  std::optional<std::string> cost_actual;
  std::string created_at;
  std::string updated_at;
};

struct DependencyRow {
  std::string id;
  std::string program_id;
  std::string from_task_id;
  std::string to_task_id;
  std::string type = "fs";
  int lag_days = 0;
  std::string created_at;
};

// A program and everything in it, as read for the editor or written whole (the demo).
struct ProgramModel {
  ProgramRow program;
  std::vector<CalendarRow> calendars;
  std::vector<CalendarExceptionRow> exceptions;
  std::vector<TaskRow> tasks;
  std::vector<DependencyRow> dependencies;
};

// A program as the project's program list shows it.
struct ProgramSummary {
  ProgramRow program;
  std::int64_t task_count = 0;
  int completion_percent = 0;
  std::optional<std::string> earliest_start;
  std::optional<std::string> latest_finish;
  std::optional<std::string> created_by_name;
};

struct NewProgram {
  std::string project_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> project_start_date;
  std::optional<std::string> created_by;
};

// The settings page's change; a field left empty keeps its stored value.
struct ProgramSettingsChange {
  std::optional<std::optional<std::string>> project_start_date;
  std::optional<std::optional<std::string>> status_date;
  std::optional<std::optional<std::string>> default_calendar_id;
  std::optional<std::string> default_scheduling_mode;
  std::optional<int> critical_path_threshold;
};

// One line of a calendar's exception changes: removed (`remove`), added (no id) or changed.
struct ExceptionChange {
  std::optional<std::string> id;
  bool remove = false;
  std::string start_date;
  std::string end_date;
  std::optional<std::string> description;
};

struct CalendarChange {
  std::string calendar_id;
  std::string name;
  WorkingPattern pattern;
  std::vector<ExceptionChange> exceptions;
};

enum class CalendarChangeOutcome { saved, calendar_not_found, exception_not_found };

struct CalendarDeletion {
  bool deleted = false;
  bool cleared_default = false;  // it was its program's default calendar
};

}  // namespace ostrel::service
