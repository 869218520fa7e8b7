#pragma once

// The SQL of programs: schedules with their tasks, dependencies, calendars and calendar
// exceptions, each kept with the project it belongs to. Every change that must hold together
// (a calendar and its exceptions, a calendar and its program's default) is one transaction.

#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/connection_pool.hpp"
#include "storage/program_rows.hpp"

namespace ostrel::service {

inline constexpr std::string_view kStandardCalendarName = "Standard 5-Day";

class ProgramStore {
 public:
  explicit ProgramStore(ConnectionPool& pool) : pool_(pool) {}

  // The program with a "Standard 5-Day" calendar as its default.
  Result<ProgramModel> create_program(const NewProgram& program);
  // Writes a whole program with the ids it carries, in one transaction.
  Result<void> insert_model(const ProgramModel& model);

  // The project's programs, by name.
  Result<std::vector<ProgramRow>> list_programs(const std::string& project_id);
  Result<std::vector<ProgramSummary>> list_program_summaries(const std::string& project_id);
  // Nothing when the program is not one of the project's.
  Result<std::optional<ProgramRow>> find_program(const std::string& project_id,
                                                 const std::string& program_id);
  Result<std::optional<ProgramModel>> read_model(const std::string& project_id,
                                                 const std::string& program_id);
  // The calendars of the programs named, by name, and their exceptions, by start.
  Result<std::vector<CalendarRow>> list_calendars(const std::vector<std::string>& program_ids);
  Result<std::vector<CalendarExceptionRow>> list_exceptions(
      const std::vector<std::string>& program_ids);

  // False when the default calendar named is not one of the program's.
  Result<bool> update_settings(const std::string& program_id, const ProgramSettingsChange& change);
  Result<CalendarRow> create_calendar(const std::string& program_id, const std::string& name);
  // The pattern, the name and every exception change together, or nothing at all.
  Result<CalendarChangeOutcome> update_calendar(const std::string& program_id,
                                                const CalendarChange& change);
  // Removes the calendar with its exceptions; tasks on it fall back to the default calendar,
  // and a program whose default it was has none afterwards.
  Result<CalendarDeletion> delete_calendar(const std::string& program_id,
                                           const std::string& calendar_id);

 private:
  ConnectionPool& pool_;
};

}  // namespace ostrel::service
