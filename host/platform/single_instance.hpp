#pragma once

// One running copy of the application per user session. A later launch hands its arguments and
// working directory to the running copy and ends; nothing above this header knows how.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host::platform {

// What a later launch handed over: its argument list (the program path first) and its working
// directory.
struct SecondLaunch {
  std::vector<std::string> arguments;
  std::string working_directory;
};

// Held by the running copy for as long as it runs; dropping it lets a new launch run on its own.
class SingleInstance {
 public:
  using Handler = std::function<void(const SecondLaunch&)>;

  virtual ~SingleInstance() = default;
  // Where later launches go, on the main thread. Launches that arrive before a handler is set
  // wait for it.
  virtual void on_second_launch(Handler handler) = 0;
};

// Either another copy took the launch (`handed_over`) and this process should end with
// `exit_status`, or this process runs: as the one copy when `instance` is set, on its own when
// the session could not tell.
struct InstanceClaim {
  bool handed_over = false;
  int exit_status = 0;
  std::unique_ptr<SingleInstance> instance;
};

// Claims `application_id` for this process, or hands `argv` and the working directory to the
// copy that holds it. Where the session offers no way to tell (no session bus), the process runs
// on its own and says so once on stderr.
Result<InstanceClaim> claim_single_instance(std::string_view application_id, int argc, char** argv);

}  // namespace ostrel::host::platform
