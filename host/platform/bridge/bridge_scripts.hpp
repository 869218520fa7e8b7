#pragma once

#include <string>
#include <string_view>

namespace ostrel::host::platform {

// A function expression of one argument, the bridge settings.
std::string_view page_bridge_script();
// What is injected into the page world of each window's top frame at document start: the page
// bridge called with `settings_json` (a JSON object).
std::string page_bridge_with(std::string_view settings_json);
// Injected into the host's isolated world of each window's top frame at document start.
std::string_view relay_script();

// The isolated world and the message handler the relay talks to.
inline constexpr std::string_view kBridgeWorld = "ostrel-bridge";
inline constexpr std::string_view kBridgeHandler = "ostrel";

}  // namespace ostrel::host::platform
