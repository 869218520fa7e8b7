#pragma once

// The days a New South Wales building site stands still: the public holidays of a year (with
// the Monday or Tuesday given when one falls on a weekend) and the industry's Christmas
// shutdown.

#include <string>
#include <vector>

#include "program/civil_dates.hpp"

namespace ostrel::service {

struct SiteHoliday {
  CivilDay first;
  CivilDay last;  // inclusive
  std::string name;
};

// By date.
std::vector<SiteHoliday> nsw_public_holidays(int year);
// From the Monday before Christmas of `year` to the second Friday of January after it.
SiteHoliday christmas_shutdown(int year);

}  // namespace ostrel::service
