#pragma once

// Putting a new application folder in place of the installed one: the installed folder is moved
// aside, the new one moved to its path, and the first move undone when the second fails, so the
// installed version is either fully replaced or left as it was.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host {

inline constexpr std::string_view kMoveFailed = "Failed to move the new app into place";
inline constexpr std::string_view kAuthenticationFailed = "Authentication failed or was cancelled";

// Where the reasons behind the user-facing texts go.
using SwapLog = std::function<void(const std::string&)>;

class FolderMover {
 public:
  virtual ~FolderMover() = default;
  // Moves a folder; `to` must not exist.
  virtual Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};

// rename(2): atomic, and only within one file system.
class RenameMover final : public FolderMover {
 public:
  Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) override;
};

struct FolderSwap {
  std::filesystem::path installed;    // the application folder in use
  std::filesystem::path replacement;  // the new folder
  std::filesystem::path aside;        // where the installed folder waits; must not exist
};

// Fails with kMoveFailed (the reason goes to `log`); the installed folder is back in place unless
// even the undo failed, which `log` reports with the folder's whereabouts.
Result<void> swap_application_folder(const FolderSwap& swap, FolderMover& mover,
                                     const SwapLog& log = {});

// The same moves run as the administrator through `launcher` (the desktop's authorisation
// prompt, `pkexec`), all behind one prompt: the new folder first takes the installed folder's
// owner and loses group and world write access, then is staged beside the installed folder and
// swapped in, with the same undo; the installed folder is touched so the desktop notices.
// The paths travel as arguments of a fixed script, never as script text.
// Fails with kAuthenticationFailed when the prompt was dismissed or refused, else kMoveFailed.
Result<void> swap_application_folder_as_admin(const std::filesystem::path& installed,
                                              const std::filesystem::path& replacement,
                                              const std::vector<std::string>& launcher,
                                              const SwapLog& log = {});

}  // namespace ostrel::host
