#include "host_services.hpp"

#include <ostrel/host/window_state.hpp>

#include "application.hpp"
#include "table_service.hpp"

namespace ostrel::host {

using nlohmann::json;

namespace {

// Commands whose service arrives in a later release answer with an error the page can show,
// rather than pretending to work.
TableService::Handler not_available(std::string what) {
  return [what = std::move(what)](const CommandCall&) -> Result<json> {
    return make_error(what + " is not available in this build");
  };
}

}  // namespace

std::unique_ptr<HostService> make_http_service(Application&) {
  auto service = std::make_unique<TableService>("http");
  for (const char* command :
       {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}) {
    service->on(command, not_available("the HTTP channel"));
  }
  return service;
}

std::unique_ptr<HostService> make_shell_service(Application& app) {
  auto service = std::make_unique<TableService>("shell");
  service->on("open", [&app](const CommandCall& call) -> Result<json> {
    auto path = string_arg(call.args, "path");
    if (!path) return path.error();
    if (auto allowed = app.context().permissions.check_open_value(*path); !allowed) {
      return allowed.error();
    }
    if (auto opened = app.windows().open_external(*path); !opened) return opened.error();
    return json(nullptr);
  });
  return service;
}

std::unique_ptr<HostService> make_window_state_service(Application& app) {
  auto service = std::make_unique<TableService>("window-state");
  service
      ->on("save_window_state",
           [&app](const CommandCall&) -> Result<json> {
             if (auto saved = app.save_window_state(); !saved) return saved.error();
             return json(nullptr);
           })
      .on("restore_state", [](const CommandCall&) -> Result<json> { return json(nullptr); })
      .on("filename", [](const CommandCall&) -> Result<json> {
        return json(std::string(kWindowStateFileName));
      });
  return service;
}

std::unique_ptr<HostService> make_notification_service(Application&) {
  auto service = std::make_unique<TableService>("notification");
  service
      ->on("is_permission_granted", [](const CommandCall&) -> Result<json> { return json(false); })
      .on("request_permission", [](const CommandCall&) -> Result<json> { return json("denied"); })
      .on("notify", not_available("notifications"));
  return service;
}

std::unique_ptr<HostService> make_single_instance_service(Application&) {
  return std::make_unique<TableService>("single-instance");
}

std::unique_ptr<HostService> make_deep_link_service(Application&) {
  auto service = std::make_unique<TableService>("deep-link");
  service->on("get_current", [](const CommandCall&) -> Result<json> { return json(nullptr); });
  return service;
}

std::unique_ptr<HostService> make_process_service(Application& app) {
  auto service = std::make_unique<TableService>("process");
  service
      ->on("exit",
           [&app](const CommandCall& call) -> Result<json> {
             const int code = call.args.is_object() && call.args.contains("code") &&
                                      call.args["code"].is_number_integer()
                                  ? call.args["code"].get<int>()
                                  : 0;
             app.request_exit(code, false);
             return json(nullptr);
           })
      .on("restart", [&app](const CommandCall&) -> Result<json> {
        app.request_exit(0, true);
        return json(nullptr);
      });
  return service;
}

std::unique_ptr<HostService> make_updater_service(Application&) {
  auto service = std::make_unique<TableService>("updater");
  for (const char* command : {"check", "download", "install", "download_and_install"}) {
    service->on(command, not_available("updating"));
  }
  return service;
}

}  // namespace ostrel::host
