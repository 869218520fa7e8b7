#pragma once

// The registered host services, in the order start-up registers them.

#include <memory>

#include <ostrel/host/registry.hpp>

namespace ostrel::host {

class Application;

std::unique_ptr<HostService> make_http_service(Application& app);
std::unique_ptr<HostService> make_shell_service(Application& app);
std::unique_ptr<HostService> make_window_state_service(Application& app);
std::unique_ptr<HostService> make_notification_service(Application& app);
std::unique_ptr<HostService> make_single_instance_service(Application& app);
std::unique_ptr<HostService> make_deep_link_service(Application& app);
std::unique_ptr<HostService> make_process_service(Application& app);
std::unique_ptr<HostService> make_updater_service(Application& app);

}  // namespace ostrel::host
