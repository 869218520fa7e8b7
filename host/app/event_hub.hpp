#pragma once

// Page listeners of host events (`plugin:event|listen`) and delivery to the pages they target.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::host {

// Events the host sends to a window's own page. Payload of `window://resized`: the inner size in
// physical pixels, `{width, height}`; `window://close-requested` has none.
inline constexpr std::string_view kWindowResizedEvent = "window://resized";
inline constexpr std::string_view kWindowCloseRequestedEvent = "window://close-requested";

struct EventTarget {
  // Empty label: every window.
  std::string label;
  static EventTarget any() { return {}; }
  static EventTarget window(std::string label) { return {std::move(label)}; }
  // Reads `{kind: "Any"}`, `{kind: "AnyLabel", label}`, `{kind: "Window"|"Webview"|..., label}`;
  // anything else means every window.
  static EventTarget from_json(const nlohmann::json& target);
};

class EventHub {
 public:
  // Runs script in one window's page.
  using Deliver = std::function<void(const std::string& label, const std::string& script)>;

  explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

  // A listener in `window_label`'s page, called through its callback id `handler`.
  std::uint64_t listen(std::string window_label, std::string event, EventTarget target,
                       std::int64_t handler);
  void unlisten(std::string_view window_label, std::string_view event, std::uint64_t id);
  // Forgets every listener of a window whose page went away.
  void forget_window(std::string_view window_label);

  // Delivers to every listener of `event` whose target matches the receiving window.
  void emit(std::string_view event, const EventTarget& target, const nlohmann::json& payload);

  // Scripts that deliver `event` to the listeners in one window's page, for a caller that wants
  // to know whether the page took it: each script's value is true when the page still had the
  // listener's callback.
  std::vector<std::string> delivery_scripts(std::string_view window_label, std::string_view event,
                                            const nlohmann::json& payload);

 private:
  struct Listener {
    std::uint64_t id;
    std::string window_label;
    std::string event;
    EventTarget target;
    std::int64_t handler;
  };

  Deliver deliver_;
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace ostrel::host
