/*
 * Loads or creates the secret key and uses it to hash verification codes. open first tries to
 * create the file and, only if it is already there, reads it; both ways end in a CodeHasher
 * holding its own copy of the key. Hashes made under one key cannot be matched under another, so
 * losing the file makes the stored ones useless.
 */
#include "auth/code_hasher.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel::service {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    // write may take only part of the data, so the loop goes on from where it stopped.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Result<CodeHasher> CodeHasher::open(const std::filesystem::path& key_file) {
  Key key{};
  // O_EXCL makes the test for the file and its creation one step, so an existing key is never
  // overwritten.
  Descriptor created{::open(key_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (created.fd >= 0) {
    randombytes_buf(key.data(), key.size());
    const bool written = write_all(created.fd, key.data(), key.size()) && ::fsync(created.fd) == 0;
    // A partly written file is removed, as the next start would find it and fail on its length.
    if (!written) {
      ::unlink(key_file.c_str());
      return make_error("cannot write " + key_file.string() + ": " + std::strerror(errno));
    }
    return CodeHasher(key);
  }
  if (errno != EEXIST) {
    return make_error("cannot create " + key_file.string() + ": " + std::strerror(errno));
  }
  Descriptor existing{::open(key_file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (existing.fd < 0) {
    return make_error("cannot open " + key_file.string() + ": " + std::strerror(errno));
  }
  std::size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(existing.fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // A file that is too short is an error rather than a key padded with zeros.
  if (got != key.size()) {
    return make_error(key_file.string() + " does not hold a key");
  }
  return CodeHasher(key);
}

std::string CodeHasher::hash(std::string_view user_id, std::string_view code) const {
  const std::string input = std::string(user_id) + ":" + std::string(code);
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                     key_.data(), key_.size());
  // Two hex digits per byte plus the closing NUL: 32 bytes need 65 characters.
  std::array<char, crypto_generichash_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data());
}

}  // namespace ostrel::service
