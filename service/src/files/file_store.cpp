/*
 * Receives uploads into temporary files and moves finished ones to their key's path, where they
 * can be opened or removed. An upload goes through receive(), write() for each piece, finish() and
 * then place(); destroying the IncomingFile before place() succeeds deletes its temporary file.
 * Keys are joined to root_ as given, so they must have passed check_storage_key first.
 */
#include "files/file_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/random_ids.hpp"

namespace ostrel::service {

namespace {

constexpr const char* kIncomingDir = ".incoming";

// A rename is sure to survive a power loss only once its directory is synced too. Failures here go
// unreported, as the file is already in place.
void sync_directory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

IncomingFile::~IncomingFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!placed_) {
    ::unlink(path_.c_str());
  }
}

bool IncomingFile::write(const char* data, std::size_t length) {
  while (length > 0) {
    // One call may take fewer bytes than asked: if 4 of 10 are written, data moves on by 4 and 6
    // remain.
    const ssize_t n = ::write(fd_, data, length);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

Result<void> IncomingFile::finish() {
  if (::fdatasync(fd_) != 0) {
    return make_error("cannot flush an upload: " + errno_text());
  }
  const int fd = fd_;
  // Cleared before close() so that the destructor cannot close the same descriptor again, even
  // when close() fails.
  fd_ = -1;
  if (::close(fd) != 0) {
    return make_error("cannot close an upload: " + errno_text());
  }
  return {};
}

Result<std::unique_ptr<FileStore>> FileStore::open(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::create_directories(root / kIncomingDir, error);
  if (error) {
    return make_error("cannot create " + root.string() + ": " + error.message());
  }
  // Whatever an earlier run left half-received is of no use now.
  for (const auto& entry : std::filesystem::directory_iterator(root / kIncomingDir, error)) {
    // Removal errors are ignored. Opening a second store on the same root would delete uploads the
    // first is still receiving.
    std::filesystem::remove(entry.path(), error);
  }
  return std::unique_ptr<FileStore>(new FileStore(root));
}

Result<std::unique_ptr<IncomingFile>> FileStore::receive() {
  const std::filesystem::path path = root_ / kIncomingDir / random_id();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return make_error("cannot create " + path.string() + ": " + errno_text());
  }
  return std::unique_ptr<IncomingFile>(new IncomingFile(fd, path));
}

bool FileStore::blocked(const std::string& key) const {
  std::error_code error;
  const std::filesystem::path target = root_ / key;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(target, error))) {
    return true;
  }
  // For "uploads/a/b.txt" this looks at uploads/a, then uploads, and stops at the root. Missing
  // parents don't block, since place() creates them.
  for (auto parent = target.parent_path(); parent != root_ && parent.has_relative_path();
       parent = parent.parent_path()) {
    const auto status = std::filesystem::symlink_status(parent, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
      return true;
    }
  }
  return false;
}

Result<void> FileStore::place(IncomingFile& file, const std::string& key) {
  const std::filesystem::path target = root_ / key;
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) {
    return make_error("cannot create the folder for " + key + ": " + error.message());
  }
  if (::rename(file.path_.c_str(), target.c_str()) != 0) {
    return make_error("cannot store " + key + ": " + errno_text());
  }
  // Set only after the rename, so a failed one still leaves the temporary file to the destructor.
  file.placed_ = true;
  sync_directory(target.parent_path());
  return {};
}

Result<std::shared_ptr<OpenFile>> FileStore::open_file(const std::string& key) const {
  return OpenFile::open(root_ / key);
}

Result<void> FileStore::remove(const std::string& key) {
  const std::filesystem::path target = root_ / key;
  // A missing file counts as removed, so repeating a removal succeeds.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
    return make_error("cannot remove " + key + ": " + errno_text());
  }
  return {};
}

}  // namespace ostrel::service
