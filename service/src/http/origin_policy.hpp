#pragma once

// The service's own origins (https://localhost:PORT and https://127.0.0.1:PORT). Only they get
// CORS headers, and state-changing calls that carry an Origin must come from one of them.

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::service {

class OriginPolicy {
 public:
  // Called once the listening port is known, before requests are served.
  void set_port(int port);

  bool is_own(std::string_view origin) const;
  const std::vector<std::string>& own_origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

}  // namespace ostrel::service
