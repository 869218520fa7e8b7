/*
 * Ties a read-only descriptor to the life of an object: open creates both, read_at reads through
 * the descriptor and the destructor closes it. The size is recorded once, at opening.
 */
#include "core/open_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel::service {

Result<std::shared_ptr<OpenFile>> OpenFile::open(const std::filesystem::path& path) {
  // O_NOFOLLOW makes a symbolic link as the last path component fail with ELOOP, which is treated
  // below as no file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == EISDIR) {
      return std::shared_ptr<OpenFile>();
    }
    return make_error("cannot open " + path.string() + ": " + std::strerror(errno));
  }
  struct stat info {};
  // Checking the descriptor instead of the path describes the very file that was opened.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::shared_ptr<OpenFile>();
  }
  return std::shared_ptr<OpenFile>(new OpenFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

OpenFile::~OpenFile() { ::close(fd_); }

long OpenFile::read_at(std::uint64_t offset, char* buffer, std::size_t length) const {
  for (;;) {
    // pread takes its own offset and leaves the descriptor's position alone, so calls do not
    // disturb each other; one interrupted by a signal is simply repeated.
    const ssize_t n = ::pread(fd_, buffer, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    return static_cast<long>(n);
  }
}

}  // namespace ostrel::service
