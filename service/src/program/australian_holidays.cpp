#include "program/australian_holidays.hpp"

#include <algorithm>

namespace ostrel::service {

namespace {

// Easter Sunday (the anonymous Gregorian computus).
CivilDay easter_sunday(int year) {
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = ((h + l - 7 * m + 114) % 31) + 1;
  return civil_day(year, month, day);
}

// The n-th (1-based) given weekday of a month.
CivilDay nth_weekday(int year, int month, int wanted, int n) {
  const CivilDay first = civil_day(year, month, 1);
  const int offset = (wanted - weekday(first) + 7) % 7;
  return first + offset + 7 * (n - 1);
}

// The day itself, or the Monday after when it falls on a weekend.
CivilDay monday_if_weekend(CivilDay day) {
  switch (weekday(day)) {
    case 6:
      return day + 2;
    case 0:
      return day + 1;
    default:
      return day;
  }
}

}  // namespace

std::vector<SiteHoliday> nsw_public_holidays(int year) {
  std::vector<SiteHoliday> days;
  auto add = [&days](CivilDay day, std::string name) {
    days.push_back({day, day, std::move(name)});
  };
  add(monday_if_weekend(civil_day(year, 1, 1)), "New Year's Day");
  add(monday_if_weekend(civil_day(year, 1, 26)), "Australia Day");
  const CivilDay easter = easter_sunday(year);
  days.push_back({easter - 2, easter + 1, "Easter (Good Friday to Easter Monday)"});
  add(civil_day(year, 4, 25), "Anzac Day");
  add(nth_weekday(year, 6, 1, 2), "King's Birthday");
  add(nth_weekday(year, 10, 1, 1), "Labour Day");
  // Christmas and Boxing Day; a weekend one moves to the next free weekday.
  const CivilDay christmas = civil_day(year, 12, 25);
  switch (weekday(christmas)) {
    case 5:  // Friday: Boxing Day on the Saturday, given on the Monday
      add(christmas, "Christmas Day");
      add(christmas + 3, "Boxing Day");
      break;
    case 6:  // Saturday: both given on Monday and Tuesday
      add(christmas + 2, "Christmas Day");
      add(christmas + 3, "Boxing Day");
      break;
    case 0:  // Sunday: Boxing Day on Monday, Christmas given on Tuesday
      add(christmas + 1, "Boxing Day");
      add(christmas + 2, "Christmas Day");
      break;
    default:
      add(christmas, "Christmas Day");
      add(christmas + 1, "Boxing Day");
      break;
  }
  std::sort(days.begin(), days.end(),
            [](const SiteHoliday& a, const SiteHoliday& b) { return a.first < b.first; });
  return days;
}

SiteHoliday christmas_shutdown(int year) {
  const CivilDay christmas = civil_day(year, 12, 25);
  const CivilDay monday_before =
      christmas - ((weekday(christmas) + 6) % 7 == 0 ? 7 : (weekday(christmas) + 6) % 7);
  const CivilDay second_friday = nth_weekday(year + 1, 1, 5, 2);
  return {monday_before, second_friday, "Christmas shutdown"};
}

}  // namespace ostrel::service
