#pragma once

// Development builds only: when OSTREL_TEST_LOG names a file, the host appends one JSON line per
// command decision and per event a page emits, so desktop tests can read what the page did.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace ostrel::host {

class TestLog {
 public:
  // Opens the file named by the environment in development builds; otherwise logs nothing.
  static TestLog from_environment();
  TestLog() = default;

  void write(const nlohmann::json& entry);
  bool enabled() const { return file_ != nullptr; }

 private:
  struct Closer {
    void operator()(std::FILE* file) const {
      if (file) std::fclose(file);
    }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
};

}  // namespace ostrel::host
