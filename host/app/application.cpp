/*
 * Ties the window system, event hub, command router and embedded client into one running program.
 * build() has to come first, since it sets the pointers that the other methods use without a
 * check; run() then blocks in the event loop and saves the window state at its end. In between,
 * the window system calls back: serve_private answers page loads, page_message passes commands to
 * the router, and window_changed and the closing callbacks keep the per-window maps current. Those
 * maps are keyed by window label, and work that must reach a page later goes back through the
 * window system's post.
 */
#include "application.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <ostrel/host/asset_resolver.hpp>
#include <ostrel/host/command_name.hpp>
#include <ostrel/host/private_origin.hpp>
#include <ostrel/host/window_options.hpp>

#include "builtin_services.hpp"

namespace ostrel::host {

using nlohmann::json;

namespace {

// Turns a saved state into what the window system needs to reopen the window. The saved position
// is handed on only if position_on_monitors accepts it for the monitors present now; otherwise it
// stays unset while size and flags are still restored. The position's Rect carries 0 for width and
// height because the size travels separately.
platform::RestoredState restored_from(const WindowState& state,
                                      const std::vector<platform::Rect>& monitors) {
  std::vector<MonitorRect> rects;
  for (const auto& monitor : monitors) {
    rects.push_back({monitor.x, monitor.y, static_cast<std::uint32_t>(monitor.width),
                     static_cast<std::uint32_t>(monitor.height)});
  }
  platform::RestoredState restored;
  restored.width = static_cast<int>(state.width);
  restored.height = static_cast<int>(state.height);
  if (position_on_monitors(state, rects)) {
    restored.position = platform::Rect{state.x, state.y, 0, 0};
  }
  restored.maximized = state.maximized;
  restored.fullscreen = state.fullscreen;
  // A window hidden to the tray when the application quit still opens visible: a start that
  // shows no window at all looks to the user like a start that failed.
  restored.visible = true;
  restored.decorated = state.decorated;
  return restored;
}

}  // namespace

Application::Application() : test_log_(TestLog::from_environment()) {}

Application::~Application() {
  // The services go first: their threads may still answer pages through the window system.
  services_ = ServiceRegistry();
  builtins_ = ServiceRegistry();
}

// Order matters here: saved states are loaded before windows are created, because create_window
// looks them up, and the window system exists before the event hub and the built-in services that
// work through this object. The first failing step ends the build and its error is returned.
Result<void> Application::build(const GeneratedContext& context) {
  // Only the address is kept, so the context must outlive this object; later requests read the
  // assets, window configuration and permissions through it.
  context_ = &context;
  const auto& config = context.config;

  if (auto dir = config_dir_for(config.identity.identifier); dir) {
    window_state_file_ = *dir / kWindowStateFileName;
    auto loaded = load_window_states(window_state_file_);
    for (const auto& warning : loaded.warnings) {
      std::fprintf(stderr, "[window-state] %s\n", warning.c_str());
    }
    window_states_ = std::move(loaded.states);
  } else {
    // Not fatal: the windows open with their configured geometry, and window_state_file_ stays
    // empty, which save_window_state reports as an error.
    std::fprintf(stderr, "[window-state] %s\n", dir.error().message.c_str());
  }

  platform::PlatformSetup setup{std::string(kPrivateScheme), std::string(kPrivateHost),
#ifdef OSTREL_DEVELOPMENT
                                true,
#else
                                false,
#endif
                                json{{"serviceOrigin", config.service_origin}}.dump(),
                                config.identity.product_name};
  auto windows = platform::make_window_system(setup, *this);
  if (!windows) return windows.error();
  windows_ = std::move(*windows);
  events_ = std::make_unique<EventHub>([this](const std::string& label, const std::string& script) {
    // The label and script are captured by value because the posted call runs after the references
    // passed in may have ended.
    windows_->post([this, label, script] { windows_->run_script(label, script); });
  });
  register_builtin_services(builtins_, *this);
  router_ = std::make_unique<CommandRouter>(builtins_, services_, context.permissions);

  for (const auto& window : config.windows) {
    if (auto created = create_window(window, start_url(window)); !created) return created;
  }
  if (setup_) {
    // The setup hook is optional and runs with the configured windows and the router in place. If
    // it fails, the services are never initialized.
    if (auto done = setup_(*this); !done) {
      return make_error("Failed to setup app: " + done.error().message);
    }
  }
  // Pages start loading only once the event loop runs, so no command can arrive before this.
  services_.for_each([](HostService& service) { service.initialize(); });
  return {};
}

// An empty url or "index.html" maps to the root path, so the page address is the origin plus "/";
// a url of "login" gives the origin plus "/login".
std::string Application::start_url(const WindowConfig& window) const {
  std::string path = "/";
  if (window.url != "index.html" && !window.url.empty()) path += window.url;
#ifdef OSTREL_DEVELOPMENT
  // Desktop tests open a development page instead of the start page.
  if (const char* start = std::getenv("OSTREL_START_PATH");
      start && start[0] == '/' && window.label == "main") {
    path = start;
  }
#endif
  return std::string(kPrivateOrigin) + path;
}

// Shared by configured, client and page windows. An unset minimum size is passed as 0.
Result<void> Application::create_window(const WindowConfig& window, const std::string& url) {
  platform::WindowSpec spec;
  spec.label = window.label;
  spec.title = window.title;
  spec.url = url;
  spec.width = static_cast<int>(window.width);
  spec.height = static_cast<int>(window.height);
  spec.min_width = static_cast<int>(window.min_width.value_or(0));
  spec.min_height = static_cast<int>(window.min_height.value_or(0));
  spec.decorated = window.decorations;
  spec.resizable = window.resizable;
  spec.visible = window.visible;
  spec.focused = window.focus;
  spec.fullscreen = window.fullscreen;
  spec.maximized = window.maximized;
  spec.center = window.center;
  spec.accept_file_drops = window.file_drop;
  // The saved state travels beside the configured values rather than replacing them. A label with
  // no saved entry leaves restore unset.
  if (auto found = window_states_.find(window.label); found != window_states_.end()) {
    spec.restore = restored_from(found->second, windows_->monitors());
  }
  return windows_->create_window(spec);
}

Result<std::string> Application::open_client_window(const std::string& url) {
  if (!is_private_origin_url(url)) return make_error("not a page of the application: " + url);
  // The first configured window serves as the template, so the configuration must list at least
  // one; front() on an empty list is undefined.
  WindowConfig window = context_->config.windows.front();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The counter keeps labels apart within one run, even for two windows opened in the same
  // millisecond, and the time keeps them apart from labels saved by earlier runs. With the counter
  // at 3, a label looks like "window-3-1700000000000".
  window.label = "window-" + std::to_string(next_window_++) + "-" + std::to_string(now);
  if (auto created = create_window(window, url); !created) return created.error();
  return window.label;
}

Result<void> Application::open_page_window(const json& options) {
  auto request = read_page_window_options(options, context_->config.windows.front());
  if (!request) return request.error();
  // Labels key the saved states, shapes and event listeners, so a second window under the same
  // label would share them.
  if (windows_->has_window(request->window.label)) {
    return make_error("a window labelled " + request->window.label + " already exists");
  }
  return create_window(request->window, request->url);
}

Result<void> Application::close_resource(std::string_view owner, std::uint64_t rid) {
  // Closers are asked in order and the first that returns true ends the search, so a closer should
  // return true only for a resource it has closed.
  for (const auto& closer : closers_) {
    if (closer(owner, rid)) return {};
  }
  return make_error("no resource with rid " + std::to_string(rid));
}

int Application::run() {
  windows_->run();
  // A failed save is only logged; the exit code still comes from request_exit.
  if (auto saved = save_window_state(); !saved) {
    std::fprintf(stderr, "[window-state] %s\n", saved.error().message.c_str());
  }
  return exit_code_;
}

// Ends nothing by itself: it stores the values and asks the event loop to quit, after which run()
// returns the code. A later call replaces both values.
void Application::request_exit(int code, bool restart) {
  exit_code_ = code;
  restart_ = restart;
  windows_->quit();
}

bool Application::restart_requested() const { return restart_; }

Result<void> Application::save_window_state() {
  if (window_state_file_.empty()) return make_error("no configuration directory for window state");
  return save_window_states(window_state_file_, window_states_);
}

platform::SchemeResponse Application::serve_private(std::string_view uri) {
  platform::SchemeResponse response;
  if (!is_private_origin_url(uri)) {
    response.status = 404;
    response.mime = "text/plain; charset=utf-8";
    response.body = "Not found";
    return response;
  }
  // This must follow the origin check, since substr throws when the uri is shorter than the
  // origin. The bare origin leaves an empty path, which is looked up as "/".
  auto path = uri.substr(kPrivateOrigin.size());
  auto asset = resolve_asset(*context_->assets, path.empty() ? "/" : path);
  // Two outcomes are kept apart: an error means the lookup itself failed and gives 500, while a
  // successful result holding no asset gives 404 below.
  if (!asset) {
    std::fprintf(stderr, "[assets] %s\n", asset.error().message.c_str());
    response.status = 500;
    response.mime = "text/plain; charset=utf-8";
    response.body = "The embedded file could not be read";
    return response;
  }
  if (!asset->has_value()) {
    response.status = 404;
    response.mime = "text/plain; charset=utf-8";
    response.body = "Not found";
    return response;
  }
  // The start-up benchmark reads when the first page was handed to the web view: its inline
  // scripts run right after.
  if (test_log_.enabled()) test_log_.write({{"kind", "served"}, {"path", (*asset)->path}});
  response.mime = (*asset)->mime;
  response.body = std::move((*asset)->bytes);
  return response;
}

void Application::page_message(const platform::PageMessage& message, platform::PageReply reply) {
  // With exceptions switched off, bad JSON comes back as a discarded value, so it is answered like
  // a message without a string command.
  auto parsed = json::parse(message.json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("command") ||
      !parsed["command"].is_string()) {
    reply(false, "malformed bridge message");
    return;
  }
  const auto command_text = parsed["command"].get<std::string>();
  auto name = parse_command_name(command_text);
  if (!name) {
    reply(false, name.error().message);
    return;
  }
  // The window label and page address come from the window system's message, not from the JSON, so
  // a page cannot set them through its command. Missing args become an empty object.
  CommandCall call{name->service, name->command, parsed.value("args", json::object()),
                   message.window_label, message.page_url};
  auto* log = test_log_.enabled() ? &test_log_ : nullptr;
  json entry;
  if (log) {
    entry = {{"kind", "command"}, {"command", command_text}, {"label", message.window_label}};
    if (command_text == "plugin:event|emit") entry["args"] = call.args;
    // Which service call a page made: tests wait for the call rather than for a picture.
    if (command_text == "plugin:http|fetch") {
      // The entry is filled before dispatch because the call is moved away there.
      const json::json_pointer pointer("/clientConfig/url");
      if (call.args.is_object() && call.args.contains(pointer) && call.args[pointer].is_string()) {
        entry["url"] = call.args[pointer];
      }
    }
  }
  router_->dispatch(
      std::move(call), [this, reply = std::move(reply), log, entry](Result<json> result) mutable {
        if (log) {
          entry["ok"] = result.ok();
          if (!result.ok()) entry["error"] = result.error().message;
          log->write(entry);
        }
        const bool ok = result.ok();
        // Header values from servers are not always UTF-8; they must not take the reply down.
        std::string body = ok ? result.value().dump(-1, ' ', false, json::error_handler_t::replace)
                              : result.error().message;
        // Services may answer from their own threads, so the reply is posted to the window system
        // instead of being called here. The body is moved in because result is gone by then.
        windows_->post([reply = std::move(reply), ok, body = std::move(body)] { reply(ok, body); });
      });
}

// Each report updates the saved state, but the resize event goes out only when size, maximized or
// full screen differ from the last known shape. Moving an 800 by 600 window from x 10 to x 50
// changes the state and emits nothing; its first report does emit.
void Application::window_changed(std::string_view label, const platform::WindowGeometry& geometry) {
  Geometry observed;
  observed.x = geometry.x;
  observed.y = geometry.y;
  observed.width = static_cast<std::uint32_t>(geometry.width);
  observed.height = static_cast<std::uint32_t>(geometry.height);
  observed.maximized = geometry.maximized;
  observed.fullscreen = geometry.fullscreen;
  observed.visible = geometry.visible;
  observed.decorated = geometry.decorated;
  auto found = window_states_.find(label);
  if (found == window_states_.end()) {
    found = window_states_.emplace(std::string(label), WindowState{}).first;
  }
  record_geometry(found->second, observed, geometry.minimized);

  // The shape from before minimizing is kept, so a window that comes back unchanged emits no
  // resize event.
  if (geometry.minimized) return;
  const Shape shape{geometry.width, geometry.height, geometry.maximized, geometry.fullscreen};
  auto known = shapes_.find(label);
  if (known != shapes_.end() && known->second == shape) return;
  if (known == shapes_.end()) {
    shapes_.emplace(std::string(label), shape);
  } else {
    known->second = shape;
  }
  // Maximizing and full screen are reported too: a page re-reads them after each resize.
  events_->emit(kWindowResizedEvent, EventTarget::window(std::string(label)),
                json{{"width", geometry.width}, {"height", geometry.height}});
}

// Returning true holds the close back, and false lets it go ahead at once.
bool Application::window_close_requested(std::string_view label) {
  // A page that listens decides (the client hides the window instead of closing it); without a
  // listener, or when the page does not take the event in time, the window closes as it asked.
  const std::string target(label);
  auto scripts = events_->delivery_scripts(target, kWindowCloseRequestedEvent, nullptr);
  if (scripts.empty()) return false;
  // Shared because the script callbacks and the timer run after this function has returned. One
  // script answering "true" is enough to keep the window.
  auto taken = std::make_shared<bool>(false);
  for (const auto& script : scripts) {
    windows_->evaluate(target, script, [taken](Result<std::string> delivered) {
      if (delivered && *delivered == "true") *taken = true;
    });
  }
  windows_->post_after(kCloseAnswerTime, [this, taken, target] {
    // The window may have been closed by other means during the wait, so its presence is checked
    // again.
    if (*taken || !windows_->has_window(target)) return;
    std::fprintf(stderr, "[window] the page of %s did not take the close request; closing\n",
                 target.c_str());
    if (auto closed = windows_->destroy(target); !closed) {
      std::fprintf(stderr, "[window] %s\n", closed.error().message.c_str());
    }
  });
  return true;
}

// A newly committed page replaces the old one in the same window, so the old page's listeners are
// dropped just as if the window had closed.
void Application::page_committed(std::string_view label) { page_gone(label); }

void Application::page_gone(std::string_view label) {
  events_->forget_window(label);
  for (const auto& listener : page_gone_) listener(label);
}

void Application::window_destroyed(std::string_view label) {
  page_gone(label);
  // The entry in window_states_ stays, so run() can still save the geometry of a closed window.
  // Only the shape goes, which makes a new window with this label report its first size.
  shapes_.erase(std::string(label));
  // Closing the last window ends the application.
  if (windows_->window_labels().empty()) request_exit(0, false);
}

void Application::terminate_requested() { request_exit(0, false); }

// There is no caller to return an error to, so failures are only logged.
void Application::new_window_requested(std::string_view url) {
  const std::string target(url);
  if (is_private_origin_url(target)) {
    if (auto opened = open_client_window(target); !opened) {
      std::fprintf(stderr, "[window] %s\n", opened.error().message.c_str());
    }
    return;
  }
  // Links meant for a new tab open in the desktop's own handler when they are web, mail or
  // phone addresses; anything else is dropped.
  if (context_->permissions.check_open_value(target)) {
    if (auto opened = windows_->open_external(target); !opened) {
      std::fprintf(stderr, "[shell] %s\n", opened.error().message.c_str());
    }
  }
}

}  // namespace ostrel::host
