#pragma once

// Time zone names as devices report them: IANA names ("Australia/Sydney", "Etc/GMT+10").

#include <filesystem>
#include <string_view>

namespace ostrel::service {

// 1 to 64 characters of letters, digits and / _ + -, in non-empty parts between single slashes,
// and, where the system keeps a zoneinfo directory, the name of a zone file in it.
bool is_known_time_zone(std::string_view name,
                        const std::filesystem::path& zoneinfo = "/usr/share/zoneinfo");

}  // namespace ostrel::service
