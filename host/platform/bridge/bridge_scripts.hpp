#pragma once

#include <string_view>

namespace ostrel::host::platform {

// Injected into the page world of each window's top frame at document start.
std::string_view page_bridge_script();
// Injected into the host's isolated world of each window's top frame at document start.
std::string_view relay_script();

// The isolated world and the message handler the relay talks to.
inline constexpr std::string_view kBridgeWorld = "ostrel-bridge";
inline constexpr std::string_view kBridgeHandler = "ostrel";

}  // namespace ostrel::host::platform
