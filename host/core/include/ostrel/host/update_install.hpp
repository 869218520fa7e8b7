#pragma once

// Installing a verified update package: unpack it into a new temporary folder, find the one
// application folder it holds, and swap it in for the folder of the running executable (through
// the authorisation prompt when that folder is not the user's to change).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/host/archive_unpack.hpp>
#include <ostrel/host/bundle_swap.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

struct InstallOptions {
  // Runs the swap as the administrator when the folder is not writable.
  std::vector<std::string> admin_launcher = {"/usr/bin/pkexec"};
  // The user's home folder, which (like the system's shared folders) is never swapped.
  std::filesystem::path home;
  UnpackLimits limits;
  SwapLog log;
};

// The package must hold exactly one top-level folder with an executable of the running
// executable's name: a restart runs that name again, so a package without it would leave nothing
// to start. The previous version is deleted once the new one is in place.
Result<void> install_update_package(std::string_view package,
                                    const std::filesystem::path& running_executable,
                                    const InstallOptions& options);

// Folders that hold other programs too (`/usr/bin`, `/opt`, the home folder, ...): an
// executable placed straight in one of them has no application folder of its own to replace.
bool is_shared_folder(const std::filesystem::path& folder, const std::filesystem::path& home);

}  // namespace ostrel::host
