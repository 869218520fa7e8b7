/*
 * Writes the new content to a uniquely named temporary file, then moves it over the target in a
 * fixed order: permissions, data, sync, close, rename, directory sync. Two small owner classes,
 * one for the descriptor and one for the temporary name, undo the work on an early return until
 * the rename has succeeded.
 */
#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  // Closing can report a write-back error, so the caller that cares closes explicitly.
  int close() {
    const int rc = ::close(fd_);
    // Forgotten even when closing failed: Linux has released the number by then, and a second
    // close could hit a descriptor opened since.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (!path_.empty()) {
      ::unlink(path_.c_str());
    }
  }
  void release() { path_.clear(); }

 private:
  std::string path_;
};

// Reads `errno`, so it must be called before anything else can change it.
std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

Result<void> write_file_atomically(const fs::path& file, std::string_view text, mode_t mode) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    return make_error("cannot create " + dir.string() + ": " + ec.message());
  }
  // The file sits in the target's directory because a rename cannot cross file systems. `mkostemp`
  // overwrites the `XXXXXX` in place, so `temp` holds the real name only after the call, and the
  // guard must copy it afterwards.
  std::string temp = (dir / (file.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    return make_error(errno_text("cannot create a temporary file in " + dir.string()));
  }
  TempFileGuard guard(temp);
  // Sets the exact mode; `fchmod` is not narrowed by the umask.
  if (::fchmod(fd.get(), mode) != 0) {
    return make_error(errno_text("cannot set the permissions of " + temp));
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_text("cannot write " + temp));
    }
    // A write may take only part of the data, so the next one continues from here.
    written += static_cast<std::size_t>(n);
  }
  // Must precede the rename, or a crash could leave the new name on content that never reached the
  // disk.
  if (::fsync(fd.get()) != 0) {
    return make_error(errno_text("cannot sync " + temp));
  }
  if (fd.close() != 0) {
    return make_error(errno_text("cannot close " + temp));
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    return make_error(errno_text("cannot replace " + file.string()));
  }
  guard.release();
  // Makes the rename itself durable; a failure here leaves a complete file either way.
  UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) {
    ::fsync(dir_fd.get());
  }
  return {};
}

}  // namespace ostrel::host
