/*
 * Turns calendar dates into day counts and back by arithmetic alone. Both directions count years
 * from March, so a leap day is the last of its year and the month lengths follow one formula. Text
 * is checked before it is parsed, since civil_day itself accepts whatever numbers it gets.
 */
#include "program/civil_dates.hpp"

#include <cstdio>

#include "projects/project_form.hpp"

namespace ostrel::service {

// Days from and to the proleptic Gregorian calendar, counted in 400-year eras.
CivilDay civil_day(int year, int month, int day) {
  // January and February belong to the year before: 1970-01-01 uses year 1969, and the sum before
  // the last subtraction is 719468, which gives day 0.
  const long y = month <= 2 ? year - 1 : year;
  // Negative years are shifted first because division truncates towards zero and eras must round
  // down.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long year_of_era = y - era * 400;
  const long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

namespace {

struct Civil {
  int year;
  int month;
  int day;
};

Civil to_civil(CivilDay days) {
  const long z = days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long day_of_era = z - era * 146097;
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

}  // namespace

std::optional<CivilDay> parse_civil_day(std::string_view text) {
  text = text.substr(0, text.find('T'));
  if (!is_calendar_date(text)) {
    return std::nullopt;
  }
  int year = 0;
  int month = 0;
  int day = 0;
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) {
    return std::nullopt;
  }
  return civil_day(year, month, day);
}

std::string civil_text(CivilDay day) {
  const Civil civil = to_civil(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
  return text;
}

int weekday(CivilDay day) {
  // 1970-01-01 was a Thursday.
  const long w = (day + 4) % 7;
  // The remainder keeps its sign: day -5 gives -1, which becomes 6, a Saturday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

int year_of(CivilDay day) { return to_civil(day).year; }

}  // namespace ostrel::service
