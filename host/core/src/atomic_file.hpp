#pragma once

// Whole-file replacement that a crash cannot tear: a temporary file beside the target, synced and
// renamed over it.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include <ostrel/result.hpp>

namespace ostrel::host {

// Writes `text` to a temporary file in `file`'s directory with permissions `mode`, syncs it and
// renames it over `file`, so readers see either the old or the new content. Creates the directory
// when missing.
Result<void> write_file_atomically(const std::filesystem::path& file, std::string_view text,
                                   mode_t mode = 0600);

}  // namespace ostrel::host
