#include "startup.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/host/embedded_assets.hpp>
#include <ostrel/host/generated_context.hpp>

#include "app_tray.hpp"
#include "application.hpp"
#include "development.hpp"
#include "host_services.hpp"
#include "single_instance.hpp"

namespace ostrel::host {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

[[noreturn]] void stop(const char* message, int status) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::_Exit(status);
}

struct ContextJob {
  std::string service_origin;
  std::optional<GeneratedContext> context;
  bool panicked = false;
};

void* make_context_job(void* data) {
  auto& job = *static_cast<ContextJob*>(data);
  try {
    job.context.emplace(make_context(embedded_client(), job.service_origin));
  } catch (...) {
    job.panicked = true;
  }
  return nullptr;
}

struct ThreadAttributes {
  pthread_attr_t attributes{};
  bool ready = false;
  ThreadAttributes() { ready = pthread_attr_init(&attributes) == 0; }
  ~ThreadAttributes() {
    if (ready) pthread_attr_destroy(&attributes);
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
};

// The context is made on its own thread with a large stack, and that thread is joined before
// anything else happens.
GeneratedContext make_context_on_large_stack(std::string service_origin) {
  ThreadAttributes attributes;
  pthread_t thread{};
  ContextJob job;
  job.service_origin = std::move(service_origin);
  if (!attributes.ready ||
      pthread_attr_setstacksize(&attributes.attributes, kContextStackSize) != 0 ||
      pthread_create(&thread, &attributes.attributes, &make_context_job, &job) != 0) {
    stop("unable to create thread with 8MiB stack", 101);
  }
  pthread_join(thread, nullptr);
  if (job.panicked || !job.context) {
    stop("the generated context panicked during creation", 101);
  }
  return std::move(*job.context);
}

// The application id names the one running copy to the desktop (and its `.desktop` entry).
constexpr std::string_view kApplicationId = "com.ostrel.app";

struct Launch {
  std::vector<std::string> arguments;
  platform::SingleInstance* instance = nullptr;
};

void register_host_services(Application& app, const Launch& launch) {
  auto& services = app.services();
  services.add(make_http_service(app));
  services.add(make_shell_service(app));
  services.add(make_window_state_service(app));
  services.add(make_notification_service(app));
  services.add(make_single_instance_service(app, launch.instance));
  services.add(make_deep_link_service(app, launch.arguments));
  services.add(make_process_service(app));
}

Result<void> setup_step(Application& app) {
  app.services().add(make_updater_service(app));
  auto tray = make_application_tray(app);
  if (!tray) return tray.error();
  app.keep_tray(std::move(*tray));
  return {};
}

// The executable's own path, read before anything runs: an update may replace the file while
// the application runs, and a restart must start the file now at that path.
std::string executable_path() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "/proc/self/exe";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

// Runs the application to its end; whether it asked to be started again.
int run_application(const Launch& launch, bool& restart) {
  Application app;
  register_host_services(app, launch);
  app.set_setup(&setup_step);
  const GeneratedContext context = make_context_on_large_stack(service_origin_for_this_run());
  if (auto built = app.build(context); !built) {
    const auto& message = built.error().message;
    // Setup failures carry their own prefix; anything else failed while building.
    const bool setup_failure = message.rfind("Failed to setup app: ", 0) == 0;
    const bool no_display = message.rfind("No display", 0) == 0;
    const std::string text =
        setup_failure || no_display ? message : "error while running the application: " + message;
    stop(text.c_str(), 1);
  }
  const int status = app.run();
  restart = app.restart_requested();
  return status;
}

}  // namespace

int run_host(int argc, char** argv) {
  const std::string executable = executable_path();
  // Decided before anything else, so a launch that only hands over never shows a window.
  auto claim = platform::claim_single_instance(kApplicationId, argc, argv);
  if (!claim) {
    std::fprintf(stderr, "[single-instance] %s\n", claim.error().message.c_str());
  } else if (claim->handed_over) {
    return claim->exit_status;
  }
  Launch launch;
  launch.arguments.assign(argv, argv + argc);
  launch.instance = claim ? claim->instance.get() : nullptr;
  bool restart = false;
  const int status = run_application(launch, restart);
  // The name goes before a restart, so the new process becomes the running copy instead of
  // handing its launch to this one.
  if (claim) claim->instance.reset();
  if (restart) {
    // The application is gone by now (windows closed, web processes told to end, state written),
    // so the new process starts as cleanly as a first launch.
    execv(executable.c_str(), argv);
    std::perror("restart failed");
    return 1;
  }
  return status;
}

}  // namespace ostrel::host
