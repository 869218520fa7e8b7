/*
 * Keeps the page listeners of host events in one list and turns an event into script calls for the
 * windows that listen. `emit` passes the scripts to `deliver_`, while `delivery_scripts` returns
 * them to a caller that runs them itself. One mutex guards the list and the id counter.
 */
#include "event_hub.hpp"

#include <algorithm>

namespace ostrel::host {
namespace {

std::string callback_script(std::int64_t handler, std::string_view event, std::uint64_t id,
                            const nlohmann::json& payload) {
  const nlohmann::json message = {{"event", event}, {"id", id}, {"payload", payload}};
  // The script yields false when the page has no `__OSTREL_IPC__`. Invalid UTF-8 in the message is
  // replaced, since a strict `dump` would throw on it.
  return "window.__OSTREL_IPC__?window.__OSTREL_IPC__.runCallback(" + std::to_string(handler) +
         "," + message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "):false";
}

}  // namespace

EventTarget EventTarget::from_json(const nlohmann::json& target) {
  if (!target.is_object()) return any();
  const auto kind = target.value("kind", std::string("Any"));
  if (kind == "Any") return any();
  // `{kind: "Window", label: "main"}` gives `main`; without a string label the same kind means
  // every window.
  if (target.contains("label") && target["label"].is_string()) {
    return window(target["label"].get<std::string>());
  }
  return any();
}

std::uint64_t EventHub::listen(std::string window_label, std::string event, EventTarget target,
                               std::int64_t handler) {
  std::lock_guard lock(mutex_);
  // Ids count up from 1 and are not reused after `unlisten`, so a stale id cannot hit a newer
  // listener.
  const auto id = next_id_++;
  listeners_.push_back({id, std::move(window_label), std::move(event), std::move(target), handler});
  return id;
}

void EventHub::unlisten(std::string_view window_label, std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id && listener.event == event && listener.window_label == window_label;
  });
}

void EventHub::forget_window(std::string_view window_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_,
                [&](const Listener& listener) { return listener.window_label == window_label; });
}

void EventHub::emit(std::string_view event, const EventTarget& target,
                    const nlohmann::json& payload) {
  // Scripts are gathered under the lock and delivered after it is released. The mutex is not
  // recursive, so a delivery that led back into the hub would otherwise deadlock.
  std::vector<std::pair<std::string, std::string>> scripts;
  {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
      if (listener.event != event) continue;
      // An event aimed at one window reaches only that window's pages.
      if (!target.label.empty() && target.label != listener.window_label) continue;
      scripts.emplace_back(listener.window_label,
                           callback_script(listener.handler, event, listener.id, payload));
    }
  }
  for (const auto& [label, script] : scripts) deliver_(label, script);
}

std::vector<std::string> EventHub::delivery_scripts(std::string_view window_label,
                                                    std::string_view event,
                                                    const nlohmann::json& payload) {
  std::vector<std::string> scripts;
  std::lock_guard lock(mutex_);
  for (const auto& listener : listeners_) {
    if (listener.event != event || listener.window_label != window_label) continue;
    scripts.push_back(callback_script(listener.handler, event, listener.id, payload));
  }
  return scripts;
}

}  // namespace ostrel::host
