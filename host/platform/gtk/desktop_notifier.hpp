#pragma once

// Desktop notifications through libnotify, shown from a worker thread of their own: talking to
// the notification service is a blocking D-Bus call, which must not stall the window.

#include <glib.h>

#include <string>

namespace ostrel::host::platform {

class DesktopNotifier {
 public:
  explicit DesktopNotifier(std::string application_name);
  // Drops notifications still queued and waits for the one being shown.
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void show(std::string title, std::string body);

 private:
  static void run(gpointer job, gpointer self);

  std::string application_name_;
  GThreadPool* pool_ = nullptr;
};

}  // namespace ostrel::host::platform
