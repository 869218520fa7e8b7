/*
 * Converts instants to and from UTC text, with no shared state. to_iso and from_iso handle the
 * same 24-character form at millisecond precision, and anything finer is dropped on writing.
 * to_rfc5322 only writes, and carries whole seconds.
 */
#include "core/clock.hpp"

#include <array>
#include <cstdio>
#include <ctime>

namespace ostrel::service {

std::string to_iso(Instant instant) {
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  long remainder = static_cast<long>(millis % 1000);
  // Integer division rounds towards zero, so instants before 1970 can leave a negative remainder.
  // For -1 ms the parts are 0 s and -1 ms; borrowing a second makes them -1 s and 999 ms, printed
  // as 1969-12-31T23:59:59.999Z.
  if (remainder < 0) {
    remainder += 1000;
    seconds -= 1;
  }
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  std::array<char, 96> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ",
                parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                parts.tm_sec, remainder);
  return text.data();
}

std::optional<Instant> from_iso(std::string_view text) {
  // sscanf cannot do this check: its widths are only upper limits, and it still counts seven
  // fields when the final Z does not match.
  if (text.size() != 24 || text[10] != 'T' || text[23] != 'Z') {
    return std::nullopt;
  }
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  std::tm parts{};
  int millis = 0;
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &parts.tm_year, &parts.tm_mon,
                  &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis) != 7) {
    return std::nullopt;
  }
  // tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  // timegm reads the parts as UTC, where mktime would apply the machine's time zone.
  const std::time_t seconds = timegm(&parts);
  return Clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

std::string now_iso() { return to_iso(Clock::now()); }

std::string to_rfc5322(Instant instant) {
  const std::time_t seconds = Clock::to_time_t(instant);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  // Fixed English names, indexed from Sunday and January as 0; strftime would follow the process
  // locale.
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<char, 96> text{};
  std::snprintf(text.data(), text.size(), "%s, %02d %s %04d %02d:%02d:%02d +0000",
                kDays[static_cast<std::size_t>(parts.tm_wday)], parts.tm_mday,
                kMonths[static_cast<std::size_t>(parts.tm_mon)], parts.tm_year + 1900,
                parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text.data();
}

}  // namespace ostrel::service
