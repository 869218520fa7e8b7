#include <atomic>
#include <exception>
#include <memory>

#include <ostrel/host/command_name.hpp>
#include <ostrel/host/command_router.hpp>

namespace ostrel::host {
namespace {

// Holds the page's reply so that it runs exactly once whatever the service does with its copies:
// later calls are dropped, and if every copy goes away unanswered the page still hears back
// instead of waiting forever.
class ReplyOnce {
 public:
  ReplyOnce(Reply reply, std::string command)
      : reply_(std::move(reply)), command_(std::move(command)) {}
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;
  ~ReplyOnce() {
    try {
      send(make_error("command " + command_ + " finished without a reply"));
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }

  void send(Result<nlohmann::json> result) {
    if (!done_.exchange(true)) {
      reply_(std::move(result));
    }
  }

 private:
  Reply reply_;
  std::string command_;
  std::atomic<bool> done_{false};
};

}  // namespace

CommandRouter::CommandRouter(const ServiceRegistry& builtins, const ServiceRegistry& services,
                             const Permissions& permissions)
    : builtins_(builtins), services_(services), permissions_(permissions) {}

void CommandRouter::dispatch(CommandCall call, Reply reply) const {
  const std::string name = format_command_name(call.service, call.command);
  // The permission list only holds well-formed names, so this also refuses a service or command
  // part that smuggles in a `|`.
  if (auto allowed = permissions_.check_command(call.window_label, call.page_url, name); !allowed) {
    reply(allowed.error());
    return;
  }
  HostService* service = builtins_.find(call.service);
  if (service == nullptr) {
    service = services_.find(call.service);
  }
  if (service == nullptr) {
    reply(make_error("unknown service: " + call.service));
    return;
  }
  if (!service->has_command(call.command)) {
    reply(make_error("unknown command: " + name));
    return;
  }
  auto once = std::make_shared<ReplyOnce>(std::move(reply), name);
  try {
    service->invoke(call, [once](Result<nlohmann::json> result) { once->send(std::move(result)); });
  } catch (const std::exception& error) {
    once->send(make_error("command " + name + " failed: " + error.what()));
  } catch (...) {
    once->send(make_error("command " + name + " failed"));
  }
}

}  // namespace ostrel::host
