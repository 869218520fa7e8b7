#pragma once

// Lines for the operator on stderr. One Log is owned by the service and passed to the modules
// that report; whole lines are written under a lock so threads do not interleave.

#include <mutex>
#include <ostream>
#include <string_view>

namespace ostrel::service {

class Log {
 public:
  explicit Log(std::ostream& out) : out_(out) {}
  void info(std::string_view line);
  void error(std::string_view line);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace ostrel::service
