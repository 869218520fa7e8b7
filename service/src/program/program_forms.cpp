/*
 * Reads the request bodies of the settings and calendar endpoints into change structs that the
 * routes hand to the store. Checks run in a fixed order and stop at the first problem, so that
 * order decides which sentence the user sees. The helpers for the pattern and the exceptions fill
 * an object passed by reference and return an empty optional on success; when they report a
 * problem, the reader returns it and drops the half-filled change. Nothing here consults storage,
 * so whether a calendar or exception id exists is settled later by the store.
 */
#include "program/program_forms.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "projects/project_form.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kNoWorkingDays = "A calendar needs at least one working day";

// A date field that may be empty: absent (unchanged), null or "" (cleared), or a date.
// The time part of an ISO instant is dropped, as the client's date fields send plain dates.
std::variant<std::optional<std::optional<std::string>>, FormProblem> optional_date(
    const nlohmann::json& body, std::string_view key, std::string_view label) {
  // The outer optional says whether the key was sent, the inner one whether it holds a date. A
  // missing key gives an empty outer optional; null or blank text gives a set outer optional with
  // an empty inner one.
  const auto found = body.find(std::string(key));
  if (found == body.end()) {
    return std::optional<std::optional<std::string>>();
  }
  if (found->is_null() || (found->is_string() && trimmed(found->get<std::string>()).empty())) {
    return std::optional<std::optional<std::string>>(std::optional<std::string>());
  }
  if (found->is_string()) {
    std::string text = trimmed(found->get<std::string>());
    // "2025-03-31T09:00:00Z" has its 'T' at index 10 and is cut to "2025-03-31". The date is taken
    // as written, with no time zone shift.
    if (text.size() > 10 && text[10] == 'T') {
      text.resize(10);
    }
    if (is_calendar_date(text)) {
      return std::optional<std::optional<std::string>>(std::optional<std::string>(text));
    }
  }
  // Numbers, booleans, lists and text that is no calendar date all end up here.
  return FormProblem{std::string(label) + " must be a date such as 2025-03-31"};
}

// Cuts instants as optional_date does, but has no cleared state: a value that is missing or not
// text gives an empty optional, just like a bad date, and the caller has one message for them all.
std::optional<std::string> date_text(const nlohmann::json& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  std::string text = trimmed(value.get<std::string>());
  if (text.size() > 10 && text[10] == 'T') {
    text.resize(10);
  }
  return is_calendar_date(text) ? std::optional(text) : std::nullopt;
}

std::optional<FormProblem> read_pattern(const nlohmann::json& body, WorkingPattern& pattern) {
  const auto found = body.find("workingPattern");
  if (found == body.end() || !found->is_object()) {
    return FormProblem{"Working pattern is required"};
  }
  const nlohmann::json& given = *found;
  const auto days = given.find("workingDays");
  if (days == given.end() || !days->is_array()) {
    return FormProblem{std::string(kNoWorkingDays)};
  }
  // Days already in the pattern must go first, or they would mix with the ones sent.
  pattern.working_days.clear();
  for (const auto& day : *days) {
    if (!day.is_number_integer() || day.get<int>() < 0 || day.get<int>() > 6) {
      return FormProblem{"Working days must be day numbers from 0 (Sunday) to 6 (Saturday)"};
    }
    pattern.working_days.push_back(day.get<int>());
  }
  // std::unique drops only neighbouring repeats, so the sort has to come first: 5, 1, 1, 3 becomes
  // 1, 1, 3, 5 and then 1, 3, 5.
  std::sort(pattern.working_days.begin(), pattern.working_days.end());
  pattern.working_days.erase(std::unique(pattern.working_days.begin(), pattern.working_days.end()),
                             pattern.working_days.end());
  if (pattern.working_days.empty()) {
    return FormProblem{std::string(kNoWorkingDays)};
  }
  const auto hours = given.find("hoursPerDay");
  // A whole number written as a float passes, so 8 and 8.0 are both accepted, while 7.5, 0 and 25
  // are refused.
  if (hours == given.end() || !hours->is_number() ||
      (hours->is_number_float() &&
       hours->get<double>() != static_cast<int>(hours->get<double>())) ||
      hours->get<double>() < 1 || hours->get<double>() > 24) {
    return FormProblem{"Hours per day must be a whole number from 1 to 24"};
  }
  pattern.hours_per_day = static_cast<int>(hours->get<double>());
  // Both times follow the same rule, so the loop carries a pointer to the field each one fills;
  // the start is checked first.
  for (auto [key, label, target] : {std::tuple{"startHour", "Start hour", &pattern.start_hour},
                                    std::tuple{"endHour", "End hour", &pattern.end_hour}}) {
    const auto time = given.find(key);
    if (time == given.end() || !time->is_string() || !is_clock_time(time->get<std::string>())) {
      return FormProblem{std::string(label) + " must be a time such as 07:00"};
    }
    *target = time->get<std::string>();
  }
  return std::nullopt;
}

// Appends one change per line, in the order sent. A missing or null list means no exception
// changes, not the removal of the existing ones.
std::optional<FormProblem> read_exceptions(const nlohmann::json& body,
                                           std::vector<ExceptionChange>& changes) {
  const auto found = body.find("exceptions");
  if (found == body.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_array()) {
    return FormProblem{"Exceptions must be a list"};
  }
  for (const auto& line : *found) {
    if (!line.is_object()) {
      return FormProblem{"Exceptions must be a list"};
    }
    ExceptionChange change;
    const auto id = line.find("id");
    // A null id counts as no id and leaves change.id unset; an empty string is refused.
    if (id != line.end() && !id->is_null()) {
      if (!id->is_string() || id->get<std::string>().empty()) {
        return FormProblem{"Exception id must be text"};
      }
      change.id = id->get<std::string>();
    }
    const auto remove = line.find("_delete");
    // Only a JSON true marks a removal; the text "true" or the number 1 leaves the line an
    // ordinary one.
    change.remove = remove != line.end() && remove->is_boolean() && remove->get<bool>();
    // Handled before the dates are read, so a removed line may carry blank or unfinished dates.
    if (change.remove) {
      if (change.id) {
        changes.push_back(std::move(change));
      }
      continue;  // a removed line that was never saved needs nothing
    }
    const auto start = date_text(line.value("startDate", nlohmann::json()));
    const auto end = date_text(line.value("endDate", nlohmann::json()));
    if (!start || !end) {
      return FormProblem{"Each exception needs a start and an end date"};
    }
    // Year-first dates sort as text in calendar order, so comparing strings is enough. Equal dates
    // pass, which gives a one-day exception.
    if (*end < *start) {
      return FormProblem{"An exception cannot end before it starts"};
    }
    change.start_date = *start;
    change.end_date = *end;
    const auto description = line.find("description");
    if (description != line.end() && !description->is_null()) {
      if (!description->is_string()) {
        return FormProblem{"Exception description must be text"};
      }
      const std::string text = trimmed(description->get<std::string>());
      if (character_count(text) > kMostExceptionDescriptionLength) {
        return FormProblem{"Exception description must be at most 200 characters"};
      }
      // A blank description leaves the field unset instead of storing empty text.
      if (!text.empty()) {
        change.description = text;
      }
    }
    changes.push_back(std::move(change));
  }
  return std::nullopt;
}

}  // namespace

bool is_clock_time(std::string_view text) {
  // The length test also keeps the fixed indexes below in range. "7:00" fails here with four
  // characters, "24:00" only at the hour limit.
  if (text.size() != 5 || text[2] != ':') {
    return false;
  }
  for (std::size_t i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  return hours <= 23 && minutes <= 59;
}

// A key that is not sent leaves its field unset, so a body may change a single setting. Null
// clears the two dates and the default calendar, but for the scheduling mode and the threshold it
// counts as not sent.
FormResult<ProgramSettingsChange> read_program_settings(const nlohmann::json& body) {
  if (!body.is_object()) {
    return FormProblem{"Bad request"};
  }
  ProgramSettingsChange change;
  for (auto [key, label, target] :
       {std::tuple{"projectStartDate", "Project start date", &change.project_start_date},
        std::tuple{"statusDate", "Status date", &change.status_date}}) {
    auto date = optional_date(body, key, label);
    if (auto* problem = std::get_if<FormProblem>(&date)) {
      return std::move(*problem);
    }
    *target = std::get<0>(std::move(date));
  }
  // Uses the same two-level optional as the dates. Only the shape of the id is checked here.
  if (const auto calendar = body.find("defaultCalendarId"); calendar != body.end()) {
    if (calendar->is_null() || (calendar->is_string() && calendar->get<std::string>().empty())) {
      change.default_calendar_id = std::optional<std::string>();
    } else if (calendar->is_string()) {
      change.default_calendar_id = std::optional<std::string>(calendar->get<std::string>());
    } else {
      return FormProblem{"Default calendar must be a calendar of this program"};
    }
  }
  if (const auto mode = body.find("defaultSchedulingMode");
      mode != body.end() && !mode->is_null()) {
    if (!mode->is_string() || (*mode != "auto" && *mode != "manual")) {
      return FormProblem{"Default scheduling mode must be auto or manual"};
    }
    change.default_scheduling_mode = mode->get<std::string>();
  }
  if (const auto threshold = body.find("criticalPathThreshold");
      threshold != body.end() && !threshold->is_null()) {
    // 5 and 5.0 count as whole, 2.5 does not; both limits, 0 and 30, are accepted.
    const bool whole =
        threshold->is_number_integer() ||
        (threshold->is_number_float() &&
         threshold->get<double>() == static_cast<long long>(threshold->get<double>()));
    if (!whole || threshold->get<double>() < 0 ||
        threshold->get<double>() > kMostCriticalPathThreshold) {
      return FormProblem{"Critical path threshold must be a whole number of days from 0 to 30"};
    }
    change.critical_path_threshold = static_cast<int>(threshold->get<double>());
  }
  return change;
}

// A body that is no object, a missing key and a name that is not text all become an empty string,
// so they share the message for a blank name. The length is measured after trimming.
FormResult<std::string> read_calendar_name(const nlohmann::json& body) {
  const auto found = body.is_object() ? body.find("name") : body.end();
  const std::string name = body.is_object() && found != body.end() && found->is_string()
                               ? trimmed(found->get<std::string>())
                               : std::string();
  if (name.empty()) {
    return FormProblem{"Calendar name is required"};
  }
  if (character_count(name) > kMostCalendarNameLength) {
    return FormProblem{"Calendar name must be at most 100 characters"};
  }
  return name;
}

FormResult<CalendarChange> read_calendar_change(const nlohmann::json& body) {
  if (!body.is_object()) {
    return FormProblem{"Bad request"};
  }
  CalendarChange change;
  const auto id = body.find("calendarId");
  if (id == body.end() || !id->is_string() || id->get<std::string>().empty()) {
    return FormProblem{"Calendar is required"};
  }
  change.calendar_id = id->get<std::string>();
  // The name sits at the top level of this body too, so creating and editing a calendar follow one
  // naming rule.
  auto name = read_calendar_name(body);
  if (auto* problem = std::get_if<FormProblem>(&name)) {
    return std::move(*problem);
  }
  change.name = std::get<std::string>(std::move(name));
  if (auto problem = read_pattern(body, change.pattern)) {
    return std::move(*problem);
  }
  if (auto problem = read_exceptions(body, change.exceptions)) {
    return std::move(*problem);
  }
  return change;
}

}  // namespace ostrel::service
