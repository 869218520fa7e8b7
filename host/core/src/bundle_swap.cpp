/*
 * Replaces an installed application folder with a new one in two renames, so that a failure at
 * either step can leave or restore the old folder. One entry point runs the moves through a
 * FolderMover in this process; the other hands the job to a shell script started by a launcher
 * command and turns its exit status into a result. Both return a fixed error text to the caller
 * and send the details to the log.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <ostrel/host/bundle_swap.hpp>

extern char** environ;

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

void note(const SwapLog& log, const std::string& line) {
  if (log) log(line);
}

// Exit statuses of the script below; pkexec itself answers 126 (prompt dismissed) and 127 (not
// authorised).
constexpr int kScriptMoveFailed = 3;
constexpr int kScriptUndoFailed = 4;
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorised = 127;

// The stage sits beside the installed folder, so the exchange itself is normally a rename within
// one filesystem. Moving the replacement there first means that a slow copy from elsewhere can
// fail while the installed folder is still in place. Status 4 keeps the stage, because it then
// holds the old folder.
constexpr const char* kAdminSwapScript = R"(set -u
installed=$1
replacement=$2
parent=$(dirname -- "$installed")
stage=$(mktemp -d -- "$parent/.ostrel-update-XXXXXX") || exit 3
chown -R --reference="$installed" -- "$replacement" || { rm -rf -- "$stage"; exit 3; }
chmod -R go-w -- "$replacement" || { rm -rf -- "$stage"; exit 3; }
mv -T -- "$replacement" "$stage/new" || { rm -rf -- "$stage"; exit 3; }
mv -T -- "$installed" "$stage/old" || { rm -rf -- "$stage"; exit 3; }
if ! mv -T -- "$stage/new" "$installed"; then
  mv -T -- "$stage/old" "$installed" || exit 4
  rm -rf -- "$stage"
  exit 3
fi
touch -c -- "$installed"
rm -rf -- "$stage"
exit 0
)";

// Runs a command and waits for it; its exit status, or an error when it could not start.
Result<int> run_and_wait(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  // These pointers borrow the strings in command, which must stay unchanged until the spawn
  // returns.
  for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and does not search PATH, so
  // the first argument must be a path.
  const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return make_error(command.front() + ": " + std::strerror(spawned));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return make_error(std::string("waitpid: ") + std::strerror(errno));
  }
  if (!WIFEXITED(status)) return make_error(command.front() + " ended by a signal");
  return WEXITSTATUS(status);
}

}  // namespace

Result<void> RenameMover::move(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // A POSIX rename silently replaces an empty folder at the target, so an existing target is
  // refused first.
  if (fs::exists(to, error)) return make_error(to.string() + " already exists");
  fs::rename(from, to, error);
  if (error)
    return make_error("moving " + from.string() + " to " + to.string() + ": " + error.message());
  return {};
}

Result<void> swap_application_folder(const FolderSwap& swap, FolderMover& mover,
                                     const SwapLog& log) {
  if (auto aside = mover.move(swap.installed, swap.aside); !aside) {
    note(log, aside.error().message);
    return make_error(std::string(kMoveFailed));
  }
  if (auto placed = mover.move(swap.replacement, swap.installed); !placed) {
    note(log, placed.error().message);
    // The installed path is empty again after the failed move, so the old folder can go back.
    if (auto back = mover.move(swap.aside, swap.installed); !back) {
      note(log, "the previous version could not be put back and is at " + swap.aside.string() +
                    ": " + back.error().message);
    }
    return make_error(std::string(kMoveFailed));
  }
  return {};
}

Result<void> swap_application_folder_as_admin(const fs::path& installed,
                                              const fs::path& replacement,
                                              const std::vector<std::string>& launcher,
                                              const SwapLog& log) {
  if (launcher.empty()) return make_error(std::string(kAuthenticationFailed));
  std::vector<std::string> command = launcher;
  // The word after the script becomes $0 and the paths $1 and $2; as arguments, their spaces and
  // quotes are never parsed as shell code.
  command.insert(command.end(), {"/bin/sh", "-c", kAdminSwapScript, "ostrel-update",
                                 installed.string(), replacement.string()});
  auto status = run_and_wait(command);
  if (!status) {
    note(log, "the authorisation prompt could not be started: " + status.error().message);
    return make_error(std::string(kAuthenticationFailed));
  }
  switch (*status) {
    case 0:
      return {};
    case kPromptDismissed:
    case kNotAuthorised:
      return make_error(std::string(kAuthenticationFailed));
    case kScriptUndoFailed:
      note(log,
           "the previous version could not be put back; it waits in a .ostrel-update-* "
           "folder beside " +
               installed.string());
      return make_error(std::string(kMoveFailed));
    case kScriptMoveFailed:
    // Any other status, such as a shell error, also counts as a failed move.
    default:
      note(log, "the administrator's moves failed with status " + std::to_string(*status));
      return make_error(std::string(kMoveFailed));
  }
}

}  // namespace ostrel::host
