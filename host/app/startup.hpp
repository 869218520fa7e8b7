#pragma once

namespace ostrel::host {

// The host's start-up routine: registers the host services in their order, makes the generated
// context, builds the application and runs its event loop. Returns the process's exit status;
// start-up failures print their message and end the process.
int run_host(int argc, char** argv);

}  // namespace ostrel::host
