#pragma once

// The registered host services, in the order start-up registers them.

#include <memory>
#include <string>
#include <vector>

#include <ostrel/host/registry.hpp>

#include "single_instance.hpp"
#include "updater_service.hpp"

namespace ostrel::host {

class Application;

std::unique_ptr<HostService> make_http_service(Application& app);
std::unique_ptr<HostService> make_shell_service(Application& app);
std::unique_ptr<HostService> make_window_state_service(Application& app);
std::unique_ptr<HostService> make_notification_service(Application& app);
// Takes over the later launches `instance` receives (none when it is null: the process runs on
// its own); it must outlive the application.
std::unique_ptr<HostService> make_single_instance_service(Application& app,
                                                          platform::SingleInstance* instance);
// `launch_arguments`: this process's own arguments; the links among them are the current links
// from the start, as the desktop starts the application with the link it opened.
std::unique_ptr<HostService> make_deep_link_service(
    Application& app, const std::vector<std::string>& launch_arguments);
std::unique_ptr<HostService> make_process_service(Application& app);
// The setup step registers the updater (updater_service.hpp).

}  // namespace ostrel::host
