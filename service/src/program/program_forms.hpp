#pragma once

// The settings page's bodies, checked and read: the program's scheduling defaults, a new
// calendar's name, and a calendar's pattern with its exception changes. Each reader gives the
// change, or the sentence that tells the user what to mend.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "storage/program_rows.hpp"

namespace ostrel::service {

inline constexpr int kMostCriticalPathThreshold = 30;
inline constexpr std::size_t kMostCalendarNameLength = 100;
inline constexpr std::size_t kMostExceptionDescriptionLength = 200;

struct FormProblem {
  std::string message;
};

template <class T>
using FormResult = std::variant<T, FormProblem>;

// "HH:MM", 00:00 to 23:59.
bool is_clock_time(std::string_view text);

FormResult<ProgramSettingsChange> read_program_settings(const nlohmann::json& body);
FormResult<std::string> read_calendar_name(const nlohmann::json& body);
FormResult<CalendarChange> read_calendar_change(const nlohmann::json& body);

}  // namespace ostrel::service
