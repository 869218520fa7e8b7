/*
 * Owns the host's services in the order they were added, with at most one per name, and looks them
 * up by a linear search.
 */
#include <algorithm>

#include <ostrel/host/registry.hpp>

namespace ostrel::host {

void ServiceRegistry::add(std::unique_ptr<HostService> service) {
  if (!service) {
    return;
  }
  const std::string_view name = service->name();
  // A later service replaces an earlier one of the same name and takes its place at the end of the
  // order. The old object is destroyed here.
  std::erase_if(services_, [name](const auto& existing) { return existing->name() == name; });
  services_.push_back(std::move(service));
}

std::vector<std::string> ServiceRegistry::names() const {
  std::vector<std::string> result;
  result.reserve(services_.size());
  for (const auto& service : services_) {
    result.emplace_back(service->name());
  }
  return result;
}

// The pointer is borrowed: it dangles once a service of the same name is added or the registry
// goes away.
HostService* ServiceRegistry::find(std::string_view name) const {
  const auto it = std::find_if(services_.begin(), services_.end(),
                               [name](const auto& service) { return service->name() == name; });
  return it == services_.end() ? nullptr : it->get();
}

}  // namespace ostrel::host
