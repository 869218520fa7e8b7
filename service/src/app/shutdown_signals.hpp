#pragma once

// SIGINT and SIGTERM as ordinary events: they are blocked in every thread and taken by one
// watcher thread with sigtimedwait, which then calls back outside any signal handler (so the
// callback may lock, log and stop the server).

#include <atomic>
#include <functional>
#include <thread>

namespace ostrel::service {

class ShutdownSignals {
 public:
  // Call before any other thread starts, so that they all inherit the blocked mask.
  ShutdownSignals();
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;
  ~ShutdownSignals();

  // Starts watching; on_signal runs once, on the watcher thread, with the signal number.
  void watch(std::function<void(int)> on_signal);

 private:
  std::atomic<bool> done_{false};
  std::thread watcher_;
};

}  // namespace ostrel::service
