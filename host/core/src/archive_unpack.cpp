/*
 * Unpacks a gzip-compressed tar held in memory into an existing folder, using libarchive to read
 * the entries and to write them to disk. Each header passes the name, link and type checks, has
 * its permissions masked and its paths made absolute, and only then reaches the disk writer; file
 * contents follow under one byte limit shared by the whole archive. Symbolic links are judged
 * twice: by their names before they are created, and on the real file system after the writer has
 * closed. The first problem ends the run with an error and leaves what was already written, so
 * clearing the folder is up to the caller.
 */
#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <ostrel/host/archive_unpack.hpp>

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

// Both libarchive free functions also close a handle that is still open, so an early return needs
// no cleanup of its own.
struct ReadArchiveFree {
  void operator()(archive* handle) const { archive_read_free(handle); }
};
struct WriteArchiveFree {
  void operator()(archive* handle) const { archive_write_free(handle); }
};
using ReadArchive = std::unique_ptr<archive, ReadArchiveFree>;
using WriteArchive = std::unique_ptr<archive, WriteArchiveFree>;

Error unsafe(const std::string& path, const std::string& why) {
  return make_error("the update package holds an unsafe entry: " + path + " (" + why + ")");
}

// The message belongs to the handle and may be null, so it is copied into the error while the
// handle is still alive.
Error archive_failure(archive* handle) {
  const char* text = archive_error_string(handle);
  return make_error(std::string("the update package could not be unpacked: ") +
                    (text ? text : "unknown error"));
}

// The entry's path relative to the destination, with `.` and empty components dropped. Fails on
// absolute paths and on `..`.
Result<fs::path> relative_entry_path(const std::string& name, std::string_view what) {
  if (name.empty()) return unsafe(name, std::string(what) + " has no name");
  if (name.front() == '/') return unsafe(name, std::string(what) + " is an absolute path");
  fs::path relative;
  for (const auto& part : fs::path(name)) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    if (text == "..") return unsafe(name, std::string(what) + " contains `..`");
    relative /= part;
  }
  return relative;
}

// Whether the link target, read from the link's own folder, stays inside the destination
// (judged on the names alone; links through other links are checked once all exist).
bool symlink_target_stays_inside(const fs::path& link, const std::string& target) {
  // An absolute target is refused even if it would name a place inside the destination.
  if (target.empty() || target.front() == '/') return false;
  // The stack is the folder reached so far, starting at the link's own. For a link `app/lib/x`,
  // target `../../y` pops `lib` and `app` and ends at `y`, inside; `../../../y` meets an empty
  // stack on its third `..` and is refused.
  std::vector<std::string> stack;
  for (const auto& part : link.parent_path()) stack.push_back(part.string());
  for (const auto& part : fs::path(target)) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    if (text == "..") {
      if (stack.empty()) return false;
      stack.pop_back();
    } else {
      stack.push_back(text);
    }
  }
  return true;
}

// Compares whole components, so `/tmp/a` does not contain `/tmp/ab` as a text prefix test would
// say. A path equal to `root` counts as inside. Both paths must already be resolved, since a `..`
// is not interpreted here.
bool is_inside(const fs::path& root, const fs::path& path) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

// libarchive keeps a chain of filters for one archive, so the whole chain is searched, not just
// its first element.
bool is_gzip(archive* reader) {
  for (int i = 0; i < archive_filter_count(reader); ++i) {
    if (archive_filter_code(reader, i) == ARCHIVE_FILTER_GZIP) return true;
  }
  return false;
}

// `total` belongs to the caller and keeps growing from file to file, so many small files meet the
// same limit as one large one.
Result<void> copy_data(archive* reader, archive* writer, std::uint64_t& total,
                       std::uint64_t limit) {
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    // libarchive's codes get lower as they get worse, so this test lets warnings pass and stops on
    // failed and fatal results.
    if (status < ARCHIVE_WARN) return archive_failure(reader);
    // Counted before the write, so the block that crosses the limit never reaches the disk.
    total += size;
    if (total > limit) {
      return make_error("the update package unpacks to more than " + std::to_string(limit) +
                        " bytes");
    }
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
      return archive_failure(writer);
    }
  }
}

}  // namespace

Result<void> unpack_tar_gz(std::string_view data, const fs::path& destination,
                           const UnpackLimits& limits) {
  std::error_code error;
  // Entries are written at absolute paths below a root without links, so nothing depends on the
  // process's working directory and the link checks see the real folders.
  const fs::path root = fs::canonical(destination, error);
  if (error) return make_error("the unpack folder is missing: " + error.message());

  ReadArchive reader(archive_read_new());
  WriteArchive writer(archive_write_disk_new());
  if (!reader || !writer) return make_error("the update package could not be unpacked");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  // SECURE_SYMLINKS makes the writer refuse to go through a symbolic link that an earlier entry
  // put on disk; SECURE_NODOTDOT repeats the `..` check. The option against absolute paths must
  // stay off, because the entries are given absolute paths below.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_memory(reader.get(), data.data(), data.size()) != ARCHIVE_OK) {
    return archive_failure(reader.get());
  }

  std::set<fs::path> files;  // regular files unpacked so far: the only hard link targets
  std::vector<fs::path> links;
  std::uint64_t total = 0;
  std::size_t count = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return archive_failure(reader.get());
    // Enabling only the gzip filter does not exclude a plain tar, which libarchive still opens
    // without any filter, so the compression is checked once, at the first header.
    if (count == 0 && !is_gzip(reader.get())) {
      return make_error("the update package is not a gzip-compressed tar archive");
    }
    // Counts the entry before judging it: exactly `max_entries` entries pass, and a `./` entry
    // that is skipped below counts too.
    if (++count > limits.max_entries) {
      return make_error("the update package holds more than " + std::to_string(limits.max_entries) +
                        " entries");
    }
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    auto relative = relative_entry_path(name, "the path");
    if (!relative) return relative.error();
    if (relative->empty()) continue;  // the archive's own top folder (`./`)

    const char* hardlink = archive_entry_hardlink(entry);
    const auto type = archive_entry_filetype(entry);
    // Tested before the type because a hard link entry can also report itself as a regular file.
    if (hardlink != nullptr) {
      auto target = relative_entry_path(hardlink, "the hard link target");
      if (!target) return target.error();
      // The target must come earlier in the archive. Both sides are normalised relative paths, so
      // a link to `./app/a` finds the file stored as `app/a`.
      if (!files.contains(*target)) {
        return unsafe(name, "a hard link to " + std::string(hardlink) +
                                ", which is not a file of the package");
      }
      // Made absolute like the entry's own path; a relative target would be looked up from the
      // process's working directory.
      archive_entry_set_hardlink(entry, (root / *target).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !symlink_target_stays_inside(*relative, target)) {
        return unsafe(name, "a link pointing outside the package");
      }
      links.push_back(*relative);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return unsafe(name, "a device file, FIFO or socket");
    }

    // Nothing group- or world-writable, no set-id bits; folders stay usable by their owner.
    mode_t perm = archive_entry_perm(entry) & 0755;
    // A file with mode 04775 becomes 0755, and one with 0444 becomes 0644, because the owner's
    // read and write bits are added back.
    perm |= type == AE_IFDIR ? 0700 : 0600;
    archive_entry_set_perm(entry, perm);
    archive_entry_set_pathname(entry, (root / *relative).c_str());

    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
      return archive_failure(writer.get());
    }
    if (type == AE_IFREG && hardlink == nullptr) {
      if (auto copied = copy_data(reader.get(), writer.get(), total, limits.max_total_bytes);
          !copied) {
        return copied.error();
      }
      // Recorded only after its data is fully copied, and never for symbolic links, so a hard link
      // cannot be used to reach through one.
      files.insert(*relative);
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
      return archive_failure(writer.get());
    }
  }
  // Closing applies the folder times and permissions that libarchive held back while entries were
  // still being added, so its result matters as much as a write's.
  if (archive_write_close(writer.get()) < ARCHIVE_WARN) return archive_failure(writer.get());

  // A link may reach out through another link of the package (`a -> .`, `b -> a/..`): resolve
  // each one for real now that all exist.
  for (const auto& link : links) {
    // Only the part of the path that exists is resolved, so a link to a missing file is not an
    // error by itself, while a loop of links is.
    const fs::path resolved = fs::weakly_canonical(root / link, error);
    // In the example, the name check sees `a` pushed and popped again, which looks inside; on disk
    // `a` is the root itself, so `b` resolves to the root's parent and fails here.
    if (error || !is_inside(root, resolved)) {
      return unsafe(link.string(), "a link pointing outside the package");
    }
  }
  return {};
}

}  // namespace ostrel::host
