#pragma once

// Builds tar archives in memory with libarchive, including entries no honest package holds
// (absolute paths, `..`, links out, device files), to test how a package is unpacked.

#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::host::testing {

struct TarEntry {
  enum class Kind { file, folder, symlink, hardlink, char_device, fifo };
  std::string path;
  Kind kind = Kind::file;
  std::string content;  // a file's bytes, or a link's target
  int mode = 0644;
};

inline TarEntry file(std::string path, std::string content, int mode = 0644) {
  return {std::move(path), TarEntry::Kind::file, std::move(content), mode};
}
inline TarEntry folder(std::string path) {
  return {std::move(path), TarEntry::Kind::folder, {}, 0755};
}
inline TarEntry symlink(std::string path, std::string target) {
  return {std::move(path), TarEntry::Kind::symlink, std::move(target), 0777};
}
inline TarEntry hardlink(std::string path, std::string target) {
  return {std::move(path), TarEntry::Kind::hardlink, std::move(target), 0644};
}

// A pax tar, gzip-compressed unless `gzip` is false.
inline std::string make_tar(const std::vector<TarEntry>& entries, bool gzip = true) {
  std::string out;
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                 &archive_write_free);
  if (gzip) archive_write_add_filter_gzip(writer.get());
  archive_write_set_format_pax_restricted(writer.get());
  archive_write_set_bytes_in_last_block(writer.get(), 1);
  archive_write_open(
      writer.get(), &out, nullptr,
      [](archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
        static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const auto& item : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.path.c_str());
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(item.mode));
    switch (item.kind) {
      case TarEntry::Kind::file:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
        break;
      case TarEntry::Kind::folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case TarEntry::Kind::symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), item.content.c_str());
        break;
      case TarEntry::Kind::hardlink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), item.content.c_str());
        break;
      case TarEntry::Kind::char_device:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        archive_entry_set_rdev(entry.get(), makedev(1, 3));
        break;
      case TarEntry::Kind::fifo:
        archive_entry_set_filetype(entry.get(), AE_IFIFO);
        break;
    }
    archive_write_header(writer.get(), entry.get());
    if (item.kind == TarEntry::Kind::file && !item.content.empty()) {
      archive_write_data(writer.get(), item.content.data(), item.content.size());
    }
  }
  archive_write_close(writer.get());
  return out;
}

}  // namespace ostrel::host::testing
