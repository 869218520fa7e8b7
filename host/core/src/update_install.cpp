/*
 * Replaces the running application's folder with the one found in a gzip-compressed tar package.
 * The executable's path is resolved to its folder, folders shared with other programs are refused,
 * and the package is unpacked and checked in a staging folder before anything installed is
 * touched. The swap is then done directly if the user may write to both the installed folder and
 * its parent, and through the administrator launcher otherwise. The staging folder is deleted when
 * the install function returns, on success and on failure alike.
 */
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include <ostrel/host/update_install.hpp>

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

void note(const SwapLog& log, const std::string& line) {
  if (log) log(line);
}

// A folder made for one install attempt, removed with whatever is left in it (the unpacked
// package, or the previous version once the new one is in place).
class StagingFolder {
 public:
  static Result<StagingFolder> create(const fs::path& parent) {
    // mkdtemp rewrites the six X characters in place, so the pattern must be a mutable string;
    // afterwards it holds the real name of the folder.
    std::string pattern = (parent / ".ostrel-update-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      return make_error("failed to create temporary directory");
    }
    return StagingFolder(pattern);
  }
  StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)) {
    // The source's destructor still runs after the move, and an empty path is what tells it to
    // leave the folder to the new owner.
    other.path_.clear();
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  StagingFolder& operator=(StagingFolder&&) = delete;
  ~StagingFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

bool writable(const fs::path& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

// The single top-level folder of the unpacked package.
Result<fs::path> application_folder(const fs::path& unpacked, const fs::path& executable_name) {
  std::error_code error;
  fs::path found;
  std::size_t count = 0;
  // Files and hidden entries count too, so a stray file beside the application folder makes the
  // package invalid.
  for (const auto& entry : fs::directory_iterator(unpacked, error)) {
    ++count;
    found = entry.path();
  }
  // symlink_status does not follow links, so a top-level link to a folder elsewhere is refused.
  // The count is tested first because `found` means something only when there was exactly one
  // entry.
  if (error || count != 1 || !fs::is_directory(fs::symlink_status(found, error))) {
    return make_error("the update package must hold exactly one application folder");
  }
  const fs::path executable = found / executable_name;
  const auto status = fs::symlink_status(executable, error);
  if (error || !fs::is_regular_file(status) ||
      (status.permissions() & fs::perms::owner_exec) == fs::perms::none) {
    return make_error("the update package holds no `" + executable_name.string() + "` executable");
  }
  return found;
}

}  // namespace

bool is_shared_folder(const fs::path& folder, const fs::path& home) {
  static constexpr std::array kShared = {"/",
                                         "/bin",
                                         "/sbin",
                                         "/lib",
                                         "/lib64",
                                         "/usr",
                                         "/usr/bin",
                                         "/usr/sbin",
                                         "/usr/lib",
                                         "/usr/libexec",
                                         "/usr/local",
                                         "/usr/games",
                                         "/usr/local/bin",
                                         "/usr/local/sbin",
                                         "/opt",
                                         "/etc",
                                         "/tmp",
                                         "/var",
                                         "/var/tmp",
                                         "/home",
                                         "/root",
                                         "/snap/bin"};
  const fs::path normal = folder.lexically_normal();
  // Normalizing keeps a trailing slash: `/usr/bin/` has an empty filename and is cut to `/usr/bin`
  // here. For `/` the parent is `/` again, so the root still matches. Matches are exact, so `/opt`
  // is shared but `/opt/app` is not.
  const fs::path trimmed = normal.has_filename() ? normal : normal.parent_path();
  for (const char* shared : kShared) {
    if (trimmed == fs::path(shared)) return true;
  }
  if (!home.empty()) {
    const fs::path user = home.lexically_normal();
    for (const fs::path& own : {user, user / "bin", user / ".local", user / ".local" / "bin"}) {
      const fs::path own_trimmed = own.has_filename() ? own : own.parent_path();
      if (trimmed == own_trimmed) return true;
    }
  }
  return false;
}

Result<void> install_update_package(std::string_view package, const fs::path& running_executable,
                                    const InstallOptions& options) {
  std::error_code error;
  // Links are resolved first: an application started through a link in `/usr/bin` to
  // `/opt/app/app` is judged by, and replaced in, `/opt/app`.
  const fs::path executable = fs::weakly_canonical(running_executable, error);
  if (error || !executable.has_parent_path()) {
    return make_error("the running application's folder cannot be found");
  }
  const fs::path installed = executable.parent_path();
  if (is_shared_folder(installed, options.home)) {
    return make_error("the application at " + installed.string() +
                      " shares its folder with other programs and cannot update itself");
  }
  const fs::path parent = installed.parent_path();
  // The parent counts because the installed folder's entry in it changes, and the folder itself
  // because Linux wants write permission on a directory that moves to another parent.
  const bool direct = writable(installed) && writable(parent);
  // Beside the installed folder the moves are renames on one file system; otherwise the
  // administrator's moves copy from the user's temporary folder.
  auto staging = StagingFolder::create(direct ? parent : fs::temp_directory_path(error));
  if (!staging) return staging.error();
  const fs::path unpacked = staging->path() / "package";
  if (!fs::create_directory(unpacked, error) || error) {
    return make_error("failed to create temporary directory");
  }
  if (auto done = unpack_tar_gz(package, unpacked, options.limits); !done) return done.error();
  auto folder = application_folder(unpacked, executable.filename());
  if (!folder) return folder.error();

  if (direct) {
    RenameMover mover;
    if (auto swapped = swap_application_folder({installed, *folder, staging->path() / "previous"},
                                               mover, options.log);
        !swapped) {
      return swapped.error();
    }
    // A new modification time tells the desktop (menus, launchers) that the folder changed.
    fs::last_write_time(installed, fs::file_time_type::clock::now(), error);
    return {};
  }
  note(options.log, "app installation needs admin privileges");
  // `*folder` lies inside the staging folder, which goes away when this function returns, so the
  // swap must be finished by the time this call comes back.
  return swap_application_folder_as_admin(installed, *folder, options.admin_launcher, options.log);
}

}  // namespace ostrel::host
