#pragma once

// The ordered list of host services that commands are dispatched to.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

// One command call from a page: `plugin:{service}|{command}` split in two, its arguments, and
// where it came from (the window's label and the page's URL as the platform layer saw them).
struct CommandCall {
  std::string service;
  std::string command;
  nlohmann::json args;
  std::string window_label;
  std::string page_url;
};

// May be called from any thread, exactly once.
using Reply = std::function<void(Result<nlohmann::json>)>;

class HostService {
 public:
  virtual ~HostService() = default;
  virtual std::string_view name() const = 0;
  virtual bool has_command(std::string_view command) const = 0;
  virtual void invoke(const CommandCall& call, Reply reply) = 0;
  // Called once when the application has been built, before any page can call a command.
  virtual void initialize() {}
};

class ServiceRegistry {
 public:
  // A service whose name is already registered replaces the earlier one, and the new one goes to
  // the end of the list: the later registration wins and the list never holds a name twice.
  void add(std::unique_ptr<HostService> service);

  // Names in registration order.
  std::vector<std::string> names() const;

  // Null when no service of that name is registered.
  HostService* find(std::string_view name) const;

  std::size_t size() const { return services_.size(); }

  // Calls `visit` with each service, in registration order.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const auto& service : services_) visit(*service);
  }

 private:
  std::vector<std::unique_ptr<HostService>> services_;
};

}  // namespace ostrel::host
