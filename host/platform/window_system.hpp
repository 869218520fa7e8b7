#pragma once

// The window system behind one small interface. The GTK/WebKitGTK backend is the one built here;
// nothing above this header may depend on a toolkit.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host::platform {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What a window looks like right now. Sizes are inner sizes in physical pixels; the position is
// the outer position.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool visible = false;
  bool decorated = false;
  bool focused = false;
  double scale_factor = 1.0;
};

// A previously recorded state to restore when the window is created.
struct RestoredState {
  int width = 0;
  int height = 0;
  std::optional<Rect> position;  // absent when it lies on no monitor
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorated = false;
};

struct WindowSpec {
  std::string label;
  std::string title;
  std::string url;  // on the private origin
  int width = 0;    // logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool decorated = true;
  bool resizable = true;
  bool visible = true;
  bool focused = true;
  bool fullscreen = false;
  bool maximized = false;
  bool center = false;
  bool accept_file_drops = false;
  std::optional<RestoredState> restore;
};

struct SchemeResponse {
  int status = 200;
  std::string mime;
  std::string body;
};

// A page's command call as it reached the host: the window it came from, the page's current
// address and the JSON text the page sent.
struct PageMessage {
  std::string window_label;
  std::string page_url;
  std::string json;
};

// The reply goes back to the page as JSON text, or as an error message.
using PageReply = std::function<void(bool ok, std::string json_or_error)>;

// What the window system reports back to the application. All calls arrive on the main thread.
class WindowSystemEvents {
 public:
  virtual ~WindowSystemEvents() = default;
  virtual SchemeResponse serve_private(std::string_view uri) = 0;
  virtual void page_message(const PageMessage& message, PageReply reply) = 0;
  virtual void window_changed(std::string_view label, const WindowGeometry& geometry) = 0;
  // The user or a page asked to close the window. True keeps it open: the application answers
  // later, by hiding it or with WindowSystem::destroy.
  virtual bool window_close_requested(std::string_view label) = 0;
  // A new document replaced the window's page (load, reload or navigation); what the old page
  // registered is gone.
  virtual void page_committed(std::string_view label) = 0;
  virtual void window_destroyed(std::string_view label) = 0;
  virtual void new_window_requested(std::string_view url) = 0;
  // The session asked the process to end (SIGTERM, SIGINT).
  virtual void terminate_requested() = 0;
};

struct PlatformSetup {
  std::string private_scheme;  // e.g. "ostrel-app"
  std::string private_host;    // e.g. "localhost"
  bool development = false;    // console messages to stdout
  // A JSON object handed to the page side of the bridge (read-only values such as
  // `serviceOrigin`).
  std::string bridge_settings_json = "{}";
  // Names the application to the desktop's notification service.
  std::string application_name;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  virtual Result<void> create_window(const WindowSpec& spec) = 0;
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual Result<WindowGeometry> geometry(std::string_view label) const = 0;
  virtual Result<std::string> title(std::string_view label) const = 0;

  virtual Result<void> show(std::string_view label) = 0;
  virtual Result<void> hide(std::string_view label) = 0;
  virtual Result<void> focus(std::string_view label) = 0;
  virtual Result<void> minimize(std::string_view label) = 0;
  virtual Result<void> maximize(std::string_view label) = 0;
  virtual Result<void> unmaximize(std::string_view label) = 0;
  virtual Result<void> set_fullscreen(std::string_view label, bool fullscreen) = 0;
  // Asks to close, as the window's close button does (the application may keep it open).
  virtual Result<void> close(std::string_view label) = 0;
  // Closes without asking.
  virtual Result<void> destroy(std::string_view label) = 0;
  virtual Result<void> start_dragging(std::string_view label) = 0;
  virtual Result<void> set_zoom(std::string_view label, double zoom) = 0;

  virtual std::vector<Rect> monitors() const = 0;

  // Runs script in the page world of a window's top frame.
  virtual void run_script(std::string_view label, const std::string& script) = 0;
  // The same, with the script's value as JSON text (or the error) handed to `done` on the main
  // thread.
  virtual void evaluate(std::string_view label, const std::string& script,
                        std::function<void(Result<std::string>)> done) = 0;
  // Shows a desktop notification. Returns at once; a desktop without a notification service
  // is logged, not reported.
  virtual void notify(const std::string& title, const std::string& body) = 0;
  // Hands a URL to the desktop's default handler.
  virtual Result<void> open_external(const std::string& url) = 0;
  // Queues work for the main thread; safe to call from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` on the main thread once `delay` has passed.
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  virtual void run() = 0;
  virtual void quit() = 0;
};

// Fails when there is no display to open windows on.
Result<std::unique_ptr<WindowSystem>> make_window_system(const PlatformSetup& setup,
                                                         WindowSystemEvents& events);

}  // namespace ostrel::host::platform
