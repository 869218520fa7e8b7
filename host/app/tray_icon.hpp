#pragma once

// The tray icon's image, a 32 x 32 RGBA PNG compiled into the executable.

#include <cstdint>
#include <span>

namespace ostrel::host {

std::span<const std::uint8_t> tray_icon_png();

}  // namespace ostrel::host
