#pragma once

// The framework's own command groups that every window has: app, event, window, webview and
// resources. The registered host services (http, shell, ...) live in host_services.hpp.

#include <memory>

#include <ostrel/host/registry.hpp>

namespace ostrel::host {

class Application;

void register_builtin_services(ServiceRegistry& registry, Application& app);

}  // namespace ostrel::host
