/*
 * Writes prefixed lines to one stream, holding the mutex until std::endl has flushed the line.
 */
#include "core/log.hpp"

namespace ostrel::service {

void Log::info(std::string_view line) {
  std::lock_guard lock(mutex_);
  out_ << "[ostrel-service] " << line << std::endl;
}

void Log::error(std::string_view line) {
  std::lock_guard lock(mutex_);
  out_ << "[ostrel-service] error: " << line << std::endl;
}

}  // namespace ostrel::service
