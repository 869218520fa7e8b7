#pragma once

// A host service whose commands are a fixed table of handlers. Most commands answer at once;
// the few that finish later (HTTP, updates) take the reply themselves.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>
#include <ostrel/host/registry.hpp>

namespace ostrel::host {

class TableService : public HostService {
 public:
  using Handler = std::function<Result<nlohmann::json>(const CommandCall&)>;
  using AsyncHandler = std::function<void(const CommandCall&, Reply)>;

  explicit TableService(std::string name) : name_(std::move(name)) {}

  TableService& on(std::string command, Handler handler) {
    commands_[std::move(command)] = [handler = std::move(handler)](const CommandCall& call,
                                                                   Reply reply) {
      reply(handler(call));
    };
    return *this;
  }

  TableService& on_async(std::string command, AsyncHandler handler) {
    commands_[std::move(command)] = std::move(handler);
    return *this;
  }

  TableService& on_initialize(std::function<void()> step) {
    initialize_ = std::move(step);
    return *this;
  }

  void initialize() override {
    if (initialize_) initialize_();
  }

  std::string_view name() const override { return name_; }

  bool has_command(std::string_view command) const override {
    return commands_.find(command) != commands_.end();
  }

  void invoke(const CommandCall& call, Reply reply) override {
    auto it = commands_.find(call.command);
    if (it == commands_.end()) {
      reply(make_error("command " + call.command + " not found in " + name_));
      return;
    }
    it->second(call, std::move(reply));
  }

 private:
  std::string name_;
  std::map<std::string, AsyncHandler, std::less<>> commands_;
  std::function<void()> initialize_;
};

// Reads a string argument, or an error naming the missing key.
Result<std::string> string_arg(const nlohmann::json& args, std::string_view key);
// Reads a resource id (`rid`) argument.
Result<std::uint64_t> rid_arg(const nlohmann::json& args);

}  // namespace ostrel::host
