/*
 * Waits for the two signals on a watcher thread in 200 ms turns, so that it notices done_ soon
 * after the destructor sets it and can be joined.
 */
#include "app/shutdown_signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace ostrel::service {

namespace {

sigset_t shutdown_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
  const sigset_t set = shutdown_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
  done_ = true;
  // Without a call to watch() there is no thread, and join() would throw.
  if (watcher_.joinable()) {
    watcher_.join();
  }
}

void ShutdownSignals::watch(std::function<void(int)> on_signal) {
  watcher_ = std::thread([this, callback = std::move(on_signal)] {
    const sigset_t set = shutdown_set();
    const timespec poll{0, 200 * 1000 * 1000};
    while (!done_) {
      // Gives -1 when the time runs out, which leads back to the done_ test.
      const int signal = sigtimedwait(&set, nullptr, &poll);
      if (signal == SIGINT || signal == SIGTERM) {
        callback(signal);
        return;
      }
    }
  });
}

}  // namespace ostrel::service
