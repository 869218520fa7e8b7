#include "account/time_zones.hpp"

#include <fstream>

namespace ostrel::service {

namespace {

bool has_zone_name_form(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/' ||
      name.find("//") != std::string_view::npos) {
    return false;
  }
  for (char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '+' || c == '-';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_known_time_zone(std::string_view name, const std::filesystem::path& zoneinfo) {
  // The form check comes first: it keeps "." and ".." (and so any way out of the directory)
  // out of the path looked up below.
  if (!has_zone_name_form(name)) {
    return false;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(zoneinfo, error)) {
    return true;
  }
  const std::filesystem::path file = zoneinfo / std::string(name);
  if (!std::filesystem::is_regular_file(file, error)) {
    return false;
  }
  // The directory also holds tables and scripts; zone files start with this magic.
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  return in.read(magic, sizeof magic) && std::string_view(magic, 4) == "TZif";
}

}  // namespace ostrel::service
