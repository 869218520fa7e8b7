#pragma once

// Stored files on disk under DATA/files/, each at its key's path. Uploads are written to a
// temporary file in DATA/files/.incoming/ (a name no key can take) and renamed into place only
// when complete, so a reader never sees half a file and a crash leaves no partial one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/open_file.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

class IncomingFile {
 public:
  IncomingFile(const IncomingFile&) = delete;
  IncomingFile& operator=(const IncomingFile&) = delete;
  ~IncomingFile();  // removes the temporary file unless it was placed

  bool write(const char* data, std::size_t length);
  std::uint64_t size() const { return size_; }
  // Flushes the bytes to disk; call once, after the last write.
  Result<void> finish();

 private:
  friend class FileStore;
  IncomingFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
  std::uint64_t size_ = 0;
  bool placed_ = false;
};

class FileStore {
 public:
  static Result<std::unique_ptr<FileStore>> open(const std::filesystem::path& root);

  Result<std::unique_ptr<IncomingFile>> receive();
  // True when the key's path cannot hold a file: it is a directory, or one of its parents is a
  // file.
  bool blocked(const std::string& key) const;
  // Moves a finished incoming file to the key's path (replacing a file already there).
  Result<void> place(IncomingFile& file, const std::string& key);
  // Nothing when no file is stored at the key.
  Result<std::shared_ptr<OpenFile>> open_file(const std::string& key) const;
  Result<void> remove(const std::string& key);

 private:
  explicit FileStore(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
};

}  // namespace ostrel::service
