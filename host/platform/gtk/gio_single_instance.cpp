// Single instance through GApplication: the application id is a name on the user's session bus,
// and a later launch sends its command line to the name's owner.

#include <gio/gio.h>

#include <cstdio>
#include <deque>
#include <utility>

#include "gtk/gobject_ptr.hpp"
#include "single_instance.hpp"

namespace ostrel::host::platform {
namespace {

class GioSingleInstance final : public SingleInstance {
 public:
  explicit GioSingleInstance(GObjectPtr<GApplication> application)
      : application_(std::move(application)) {
    handler_id_ = g_signal_connect(application_.get(), "command-line",
                                   G_CALLBACK(&GioSingleInstance::on_command_line), this);
  }

  ~GioSingleInstance() override { g_signal_handler_disconnect(application_.get(), handler_id_); }

  GioSingleInstance(const GioSingleInstance&) = delete;
  GioSingleInstance& operator=(const GioSingleInstance&) = delete;

  void on_second_launch(Handler handler) override {
    handler_ = std::move(handler);
    while (handler_ && !waiting_.empty()) {
      auto launch = std::move(waiting_.front());
      waiting_.pop_front();
      handler_(launch);
    }
  }

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto& self = *static_cast<GioSingleInstance*>(data);
    SecondLaunch launch;
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    for (int i = 0; i < argc; ++i) launch.arguments.emplace_back(argv[i]);
    g_strfreev(argv);
    if (const gchar* cwd = g_application_command_line_get_cwd(command_line)) {
      launch.working_directory = cwd;
    }
    if (self.handler_) {
      self.handler_(launch);
    } else {
      self.waiting_.push_back(std::move(launch));
    }
    // The launching process ends with this status once the call returns.
    return 0;
  }

  GObjectPtr<GApplication> application_;
  gulong handler_id_ = 0;
  Handler handler_;
  std::deque<SecondLaunch> waiting_;
};

}  // namespace

Result<InstanceClaim> claim_single_instance(std::string_view application_id, int argc,
                                            char** argv) {
  const std::string id(application_id);
  if (!g_application_id_is_valid(id.c_str())) {
    return make_error("not a valid application id: " + id);
  }
  GObjectPtr<GApplication> application(
      g_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
  GError* raw_error = nullptr;
  if (!g_application_register(application.get(), nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    std::fprintf(stderr, "[single-instance] running without single instance: %s\n",
                 error ? error->message : "registration failed");
    return InstanceClaim{};
  }
  if (g_application_get_is_remote(application.get())) {
    // Sends the command line (with the working directory) to the running copy and waits for
    // its answer; no window of this process is ever made.
    InstanceClaim claim;
    claim.handed_over = true;
    claim.exit_status = g_application_run(application.get(), argc, argv);
    return claim;
  }
  if (g_application_get_dbus_connection(application.get()) == nullptr) {
    std::fprintf(stderr,
                 "[single-instance] no session bus: another copy of the application may run\n");
  }
  InstanceClaim claim;
  claim.instance = std::make_unique<GioSingleInstance>(std::move(application));
  return claim;
}

}  // namespace ostrel::host::platform
