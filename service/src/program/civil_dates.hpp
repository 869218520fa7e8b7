#pragma once

// Calendar dates as whole days since 1970-01-01 (UTC), for date arithmetic without time zones.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::service {

using CivilDay = long;

CivilDay civil_day(int year, int month, int day);
// "YYYY-MM-DD" (a time part after "T" is ignored); nothing when it is not a date.
std::optional<CivilDay> parse_civil_day(std::string_view text);
std::string civil_text(CivilDay day);
// 0 Sunday .. 6 Saturday.
int weekday(CivilDay day);
int year_of(CivilDay day);

}  // namespace ostrel::service
