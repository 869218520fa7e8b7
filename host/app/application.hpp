#pragma once

// The running desktop application: the window system, the command router over the built-in and
// registered host services, the events to pages and the window-state record.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <ostrel/host/command_router.hpp>
#include <ostrel/host/generated_context.hpp>
#include <ostrel/host/registry.hpp>
#include <ostrel/host/window_state.hpp>

#include "event_hub.hpp"
#include "test_log.hpp"
#include "tray.hpp"
#include "window_system.hpp"

namespace ostrel::host {

class Application final : public platform::WindowSystemEvents {
 public:
  using SetupStep = std::function<Result<void>(Application&)>;
  // Told when a window's page went away (reload, navigation, window closed).
  using PageGone = std::function<void(std::string_view label)>;
  // Releases a resource of a page; false when it holds no resource of that id.
  using ResourceCloser = std::function<bool(std::string_view owner, std::uint64_t rid)>;

  // How long a page has to take a close request before the window closes anyway.
  static constexpr std::chrono::milliseconds kCloseAnswerTime{1000};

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
  // `webview|create_webview_window`: a window a page asked for, with its own label.
  Result<void> open_page_window(const nlohmann::json& options);
  bool restart_requested() const;
  // Keeps the tray icon for the life of the application; it goes before the window system.
  void keep_tray(std::unique_ptr<platform::Tray> tray) { tray_ = std::move(tray); }

  void on_page_gone(PageGone listener) { page_gone_.push_back(std::move(listener)); }
  void add_resource_closer(ResourceCloser closer) { closers_.push_back(std::move(closer)); }
  // `resources|close`.
  Result<void> close_resource(std::string_view owner, std::uint64_t rid);

 private:
  platform::SchemeResponse serve_private(std::string_view uri) override;
  void page_message(const platform::PageMessage& message, platform::PageReply reply) override;
  void window_changed(std::string_view label, const platform::WindowGeometry& geometry) override;
  bool window_close_requested(std::string_view label) override;
  void page_committed(std::string_view label) override;
  void window_destroyed(std::string_view label) override;
  void new_window_requested(std::string_view url) override;
  void terminate_requested() override;

  Result<void> create_window(const WindowConfig& window, const std::string& url);
  std::string start_url(const WindowConfig& window) const;
  void register_builtins();
  void page_gone(std::string_view label);

  // What `window://resized` last reported per window.
  struct Shape {
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool fullscreen = false;
    bool operator==(const Shape&) const = default;
  };

  ServiceRegistry services_;
  ServiceRegistry builtins_;
  SetupStep setup_;
  const GeneratedContext* context_ = nullptr;
  std::unique_ptr<CommandRouter> router_;
  std::unique_ptr<platform::WindowSystem> windows_;
  std::unique_ptr<platform::Tray> tray_;
  std::unique_ptr<EventHub> events_;
  TestLog test_log_;
  std::filesystem::path window_state_file_;
  WindowStates window_states_;
  std::vector<PageGone> page_gone_;
  std::vector<ResourceCloser> closers_;
  std::map<std::string, Shape, std::less<>> shapes_;
  int exit_code_ = 0;
  bool restart_ = false;
  unsigned next_window_ = 1;
};

}  // namespace ostrel::host
