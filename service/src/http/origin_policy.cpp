/*
 * Keeps the two origins for the listening port and compares by exact text; before set_port runs,
 * no origin matches.
 */
#include "http/origin_policy.hpp"

#include <algorithm>

namespace ostrel::service {

void OriginPolicy::set_port(int port) {
  const std::string suffix = ":" + std::to_string(port);
  origins_ = {"https://localhost" + suffix, "https://127.0.0.1" + suffix};
}

bool OriginPolicy::is_own(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace ostrel::service
