#pragma once

// Programs as the client reads them: lower camel case keys, null for a value not set.

#include <nlohmann/json.hpp>
#include <vector>

#include "storage/program_rows.hpp"

namespace ostrel::service {

nlohmann::json program_json(const ProgramRow& program);
nlohmann::json calendar_json(const CalendarRow& calendar, const ProgramRow& program);
nlohmann::json exception_json(const CalendarExceptionRow& exception);
nlohmann::json task_json(const TaskRow& task);
nlohmann::json dependency_json(const DependencyRow& dependency);
nlohmann::json program_summary_json(const ProgramSummary& summary);

// The settings page's list: each program with its calendars, each calendar with its exceptions.
nlohmann::json programs_with_calendars_json(const std::vector<ProgramRow>& programs,
                                            const std::vector<CalendarRow>& calendars,
                                            const std::vector<CalendarExceptionRow>& exceptions);

}  // namespace ostrel::service
