#pragma once

// A file opened for reading, kept open while its response streams out (so a concurrent delete
// or replacement cannot cut a response short or mix two versions).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "ostrel/result.hpp"

namespace ostrel::service {

class OpenFile {
 public:
  // Nothing when no regular file is there; an error for other failures.
  static Result<std::shared_ptr<OpenFile>> open(const std::filesystem::path& path);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  std::uint64_t size() const { return size_; }
  // Reads up to `length` bytes at `offset`; the count read, 0 at the end, -1 on failure.
  long read_at(std::uint64_t offset, char* buffer, std::size_t length) const;

 private:
  OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

}  // namespace ostrel::service
