#pragma once

// Routes a page's command call to the service that implements it, after the permission check.

#include <ostrel/host/permissions.hpp>
#include <ostrel/host/registry.hpp>

namespace ostrel::host {

class CommandRouter {
 public:
  // `builtins` holds the framework's own services (app, event, window, ...), `services` the
  // registered host services; a name is looked up in `builtins` first. All three must outlive
  // the router.
  CommandRouter(const ServiceRegistry& builtins, const ServiceRegistry& services,
                const Permissions& permissions);

  // Checks the permission first: a refused call is answered with an error value and never
  // reaches a service. An unknown service or command is an error value too. `reply` is called
  // exactly once: a second call from a service is ignored, a service that throws gets its error
  // text sent as the reply, and a service that drops its reply unanswered gets an error reply
  // when the last copy of the reply is destroyed.
  void dispatch(CommandCall call, Reply reply) const;

 private:
  const ServiceRegistry& builtins_;
  const ServiceRegistry& services_;
  const Permissions& permissions_;
};

}  // namespace ostrel::host
