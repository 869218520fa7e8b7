/*
 * Converts storage rows into the JSON the routes send. Each row type has its own function, and the
 * larger shapes are built on these: a summary extends the program object, and the settings list
 * nests calendars and exceptions inside their programs. The functions only read the rows passed in
 * and keep no state between calls. An unset optional value still gets its key, with null as the
 * value.
 */
#include "program/program_json.hpp"

#include <map>
#include <string>

namespace ostrel::service {

namespace {

// Both arms are spelled out as JSON values because the conditional needs a common type for text
// and null.
nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json program_json(const ProgramRow& program) {
  return {{"id", program.id},
          {"projectId", program.project_id},
          {"name", program.name},
          {"description", optional_text(program.description)},
          {"projectStartDate", optional_text(program.project_start_date)},
          {"statusDate", optional_text(program.status_date)},
          {"defaultCalendarId", optional_text(program.default_calendar_id)},
          {"defaultSchedulingMode", program.default_scheduling_mode},
          {"criticalPathThreshold", program.critical_path_threshold},
          {"settings", program.settings},
          {"createdBy", optional_text(program.created_by)},
          {"createdAt", program.created_at},
          {"updatedAt", program.updated_at}};
}

// The default is recorded on the program, not on the calendar, so the owning program has to be
// passed in. With a default of "c2", calendar "c2" gets isDefault true and "c1" false; if the
// program has no default, the comparison is false for every calendar.
nlohmann::json calendar_json(const CalendarRow& calendar, const ProgramRow& program) {
  return {{"id", calendar.id},
          {"programId", calendar.program_id},
          {"name", calendar.name},
          {"workingPattern",
           {{"workingDays", calendar.pattern.working_days},
            {"hoursPerDay", calendar.pattern.hours_per_day},
            {"startHour", calendar.pattern.start_hour},
            {"endHour", calendar.pattern.end_hour}}},
          {"isDefault", program.default_calendar_id == calendar.id},
          {"createdAt", calendar.created_at}};
}

// calendarId is part of the object so that an exception can be matched to its calendar when it is
// sent in a flat list, as read_program does.
nlohmann::json exception_json(const CalendarExceptionRow& exception) {
  return {{"id", exception.id},
          {"calendarId", exception.calendar_id},
          {"startDate", exception.start_date},
          {"endDate", exception.end_date},
          {"description", optional_text(exception.description)},
          {"isNonWorking", exception.is_non_working}};
}

// Tasks are not nested: parentId names the parent, and is null when there is none. The two costs
// are held as text and go out as JSON strings, not numbers.
nlohmann::json task_json(const TaskRow& task) {
  return {{"id", task.id},
          {"programId", task.program_id},
          {"parentId", optional_text(task.parent_id)},
          {"name", task.name},
          {"duration", task.duration},
          {"isEstimated", task.is_estimated},
          {"startDate", optional_text(task.start_date)},
          {"finishDate", optional_text(task.finish_date)},
          {"completionPercent", task.completion_percent},
          {"schedulingMode", task.scheduling_mode},
          {"constraintType", task.constraint_type},
          {"constraintDate", optional_text(task.constraint_date)},
          {"deadline", optional_text(task.deadline)},
          {"calendarId", optional_text(task.calendar_id)},
          {"priority", task.priority},
          {"resources", task.resources},
          {"notes", optional_text(task.notes)},
          {"sortOrder", task.sort_order},
          {"outlineLevel", task.outline_level},
          {"barStyle", task.bar_style},
          {"locationId", optional_text(task.location_id)},
          {"costBudget", optional_text(task.cost_budget)},
          {"costActual", optional_text(task.cost_actual)},
          {"createdAt", task.created_at},
          {"updatedAt", task.updated_at}};
}

nlohmann::json dependency_json(const DependencyRow& dependency) {
  return {{"id", dependency.id},
          {"programId", dependency.program_id},
          {"fromTaskId", dependency.from_task_id},
          {"toTaskId", dependency.to_task_id},
          {"type", dependency.type},
          {"lagDays", dependency.lag_days},
          {"createdAt", dependency.created_at}};
}

// Starts from the plain program object and adds keys that program_json does not use, so a field
// added there shows up in summaries as well.
nlohmann::json program_summary_json(const ProgramSummary& summary) {
  nlohmann::json json = program_json(summary.program);
  json["taskCount"] = summary.task_count;
  json["completionPercent"] = summary.completion_percent;
  json["earliestStart"] = optional_text(summary.earliest_start);
  json["latestFinish"] = optional_text(summary.latest_finish);
  json["createdByName"] = optional_text(summary.created_by_name);
  return json;
}

// Joins three flat lists in memory, keeping the order in which programs, calendars and exceptions
// were given. A calendar whose program is not in the list is left out, and so are exceptions of a
// calendar that is not shown.
nlohmann::json programs_with_calendars_json(const std::vector<ProgramRow>& programs,
                                            const std::vector<CalendarRow>& calendars,
                                            const std::vector<CalendarExceptionRow>& exceptions) {
  std::map<std::string, nlohmann::json> exceptions_by_calendar;
  for (const CalendarExceptionRow& exception : exceptions) {
    // operator[] inserts a JSON null for a calendar seen for the first time; it is made an array
    // before the first exception is added.
    auto& list = exceptions_by_calendar[exception.calendar_id];
    if (list.is_null()) {
      list = nlohmann::json::array();
    }
    list.push_back(exception_json(exception));
  }
  nlohmann::json list = nlohmann::json::array();
  for (const ProgramRow& program : programs) {
    nlohmann::json json = program_json(program);
    // Set before the loop so that a program with no calendars still has an empty list under this
    // key.
    json["calendars"] = nlohmann::json::array();
    for (const CalendarRow& calendar : calendars) {
      if (calendar.program_id != program.id) {
        continue;
      }
      nlohmann::json entry = calendar_json(calendar, program);
      const auto found = exceptions_by_calendar.find(calendar.id);
      // With two exceptions on calendar A and none on B, A gets a list of two and B an empty list,
      // never null or a missing key.
      entry["exceptions"] =
          found == exceptions_by_calendar.end() ? nlohmann::json::array() : found->second;
      json["calendars"].push_back(std::move(entry));
    }
    list.push_back(std::move(json));
  }
  return list;
}

}  // namespace ostrel::service
