/*
 * Hands each notification from the caller to a single worker thread, which starts libnotify when
 * first needed and shows them one at a time. Failures are only written to stderr, so show() has no
 * result to report.
 */
#include "gtk/desktop_notifier.hpp"

#include <libnotify/notify.h>

#include <cstdio>
#include <memory>

#include "gtk/gobject_ptr.hpp"

namespace ostrel::host::platform {
namespace {

struct Notification {
  std::string title;
  std::string body;
};

}  // namespace

DesktopNotifier::DesktopNotifier(std::string application_name)
    : application_name_(std::move(application_name)) {
  // One thread: libnotify's own state is not meant to be shared between threads.
  pool_ = g_thread_pool_new(&DesktopNotifier::run, this, 1, FALSE, nullptr);
}

DesktopNotifier::~DesktopNotifier() {
  // Waiting for the worker comes first, because a running job still uses libnotify and
  // application_name_.
  if (pool_) g_thread_pool_free(pool_, TRUE, TRUE);
  if (notify_is_initted()) notify_uninit();
}

void DesktopNotifier::show(std::string title, std::string body) {
  if (!pool_) return;
  auto* job = new Notification{std::move(title), std::move(body)};
  if (!g_thread_pool_push(pool_, job, nullptr)) delete job;
}

void DesktopNotifier::run(gpointer job, gpointer self) {
  // The job is owned from here on, so the early return below frees it too.
  std::unique_ptr<Notification> notification(static_cast<Notification*>(job));
  auto& notifier = *static_cast<DesktopNotifier*>(self);
  // Starting is tried again with the next notification if it failed.
  if (!notify_is_initted() && !notify_init(notifier.application_name_.c_str())) {
    std::fprintf(stderr, "[notification] libnotify could not start\n");
    return;
  }
  GObjectPtr<NotifyNotification> shown(notify_notification_new(
      notification->title.c_str(), notification->body.c_str(), "dialog-information"));
  GError* raw = nullptr;
  if (!notify_notification_show(shown.get(), &raw)) {
    GErrorPtr error(raw);
    // A desktop without a notification service is not the page's problem.
    std::fprintf(stderr, "[notification] not shown: %s\n",
                 error ? error->message : "unknown error");
  }
}

}  // namespace ostrel::host::platform
