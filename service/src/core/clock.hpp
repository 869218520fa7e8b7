#pragma once

// Instants as the service stores and sends them: UTC ISO-8601 with milliseconds
// ("2025-03-04T05:06:07.089Z"), which also sorts correctly as text in SQLite.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::service {

using Clock = std::chrono::system_clock;
using Instant = Clock::time_point;

std::string to_iso(Instant instant);
std::optional<Instant> from_iso(std::string_view text);
std::string now_iso();

// "Tue, 16 Dec 2025 02:55:00 +0000", the Date header of mail.
std::string to_rfc5322(Instant instant);

}  // namespace ostrel::service
