#pragma once

// An exclusive lock on the data directory for the life of the service: two services writing
// the same database and file store would trip over each other's files.

#include <filesystem>
#include <memory>

#include "ostrel/result.hpp"

namespace ostrel::service {

class DataDirLock {
 public:
  static Result<std::unique_ptr<DataDirLock>> acquire(const std::filesystem::path& data_dir);
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace ostrel::service
