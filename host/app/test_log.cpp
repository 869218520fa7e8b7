#include "test_log.hpp"

#include <chrono>
#include <cstdlib>

namespace ostrel::host {

TestLog TestLog::from_environment() {
  TestLog log;
#ifdef OSTREL_DEVELOPMENT
  if (const char* path = std::getenv("OSTREL_TEST_LOG"); path && *path) {
    // Close-on-exec: a restart must not hand the open log to the new process twice.
    log.file_.reset(std::fopen(path, "ae"));
  }
#endif
  return log;
}

void TestLog::write(const nlohmann::json& entry) {
  if (!file_) return;
  auto stamped = entry;
  // Wall-clock milliseconds, so a benchmark can compare with the moment it started the process.
  stamped["t"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  std::lock_guard lock(*mutex_);
  const auto line = stamped.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), file_.get());
  std::fflush(file_.get());
}

}  // namespace ostrel::host
