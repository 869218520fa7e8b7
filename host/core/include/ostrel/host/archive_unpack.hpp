#pragma once

// Unpacking an update package (a gzip-compressed tar held in memory) into a directory, with no
// way for an entry to land outside it: absolute paths, `..` components, symbolic links that
// point out, hard links to anything but a file of the same package and device files, FIFOs or
// sockets are all refused, and so is writing through a link.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <ostrel/result.hpp>

namespace ostrel::host {

struct UnpackLimits {
  // What a package may grow to once unpacked (a small archive can expand enormously).
  std::uint64_t max_total_bytes = 4ull * 1024 * 1024 * 1024;
  std::size_t max_entries = 100000;
};

// `destination` must exist and should be empty. On failure it may hold part of the package:
// the caller removes it. Permissions keep at most `rwxr-xr-x`; owners are not restored.
Result<void> unpack_tar_gz(std::string_view archive, const std::filesystem::path& destination,
                           const UnpackLimits& limits = {});

}  // namespace ostrel::host
