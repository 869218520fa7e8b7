#pragma once

// Which command-line arguments of a launch are links into the application.

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::host {

inline constexpr std::string_view kDeepLinkPrefix = "ostrel://";

// True for an argument of at least 9 characters that begins with `ostrel://` (byte-exact, so
// `OSTREL://x` and `ostrel:/x` are not links).
bool is_deep_link_argument(std::string_view argument);

// The links among `arguments`, in their order; everything else (the program path among them)
// is left out.
std::vector<std::string> deep_link_arguments(const std::vector<std::string>& arguments);

}  // namespace ostrel::host
