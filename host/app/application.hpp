#pragma once

// The running desktop application: the window system, the command router over the built-in and
// registered host services, the events to pages and the window-state record.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <ostrel/host/command_router.hpp>
#include <ostrel/host/generated_context.hpp>
#include <ostrel/host/registry.hpp>
#include <ostrel/host/window_state.hpp>

#include "event_hub.hpp"
#include "test_log.hpp"
#include "window_system.hpp"

namespace ostrel::host {

class Application final : public platform::WindowSystemEvents {
 public:
  using SetupStep = std::function<Result<void>(Application&)>;

  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The registered host services, in registration order.
  ServiceRegistry& services() { return services_; }
  void set_setup(SetupStep step) { setup_ = std::move(step); }

  // Opens the window system, creates the configured windows and runs the setup step. The
  // context must outlive the application.
  Result<void> build(const GeneratedContext& context);
  // Runs the event loop; the exit status the application ends with.
  int run();

  // For the host services.
  const GeneratedContext& context() const { return *context_; }
  platform::WindowSystem& windows() { return *windows_; }
  EventHub& events() { return *events_; }
  // Ends the event loop with `code`, writing the window state first; `restart` starts the
  // executable again once the loop has ended.
  void request_exit(int code, bool restart);
  Result<void> save_window_state();
  const std::filesystem::path& window_state_file() const { return window_state_file_; }
  // Opens a host window for a page of the embedded client, labelled `window-{n}-{time}`.
  Result<std::string> open_client_window(const std::string& url);
  bool restart_requested() const;

 private:
  platform::SchemeResponse serve_private(std::string_view uri) override;
  void page_message(const platform::PageMessage& message, platform::PageReply reply) override;
  void window_changed(std::string_view label, const platform::WindowGeometry& geometry) override;
  void window_close_requested(std::string_view label) override;
  void window_destroyed(std::string_view label) override;
  void new_window_requested(std::string_view url) override;
  void terminate_requested() override;

  Result<void> create_window(const WindowConfig& window, const std::string& url);
  std::string start_url(const WindowConfig& window) const;
  void register_builtins();

  ServiceRegistry services_;
  ServiceRegistry builtins_;
  SetupStep setup_;
  const GeneratedContext* context_ = nullptr;
  std::unique_ptr<CommandRouter> router_;
  std::unique_ptr<platform::WindowSystem> windows_;
  std::unique_ptr<EventHub> events_;
  TestLog test_log_;
  std::filesystem::path window_state_file_;
  WindowStates window_states_;
  int exit_code_ = 0;
  bool restart_ = false;
  unsigned next_window_ = 1;
};

}  // namespace ostrel::host
