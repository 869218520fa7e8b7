#pragma once

// The origin the host serves the embedded client from. Pages on it are the only ones that may
// call host commands, so the check below is deliberately byte-exact.

#include <string_view>

namespace ostrel::host {

inline constexpr std::string_view kPrivateScheme = "ostrel-app";
inline constexpr std::string_view kPrivateHost = "localhost";
// "ostrel-app://localhost", the origin as the web view reports it.
inline constexpr std::string_view kPrivateOrigin = "ostrel-app://localhost";

// True when `page_url` is on the private origin: the scheme and host equal the constants above
// exactly, with no user info and no port, and the authority ends there (end of text, `/`, `?` or
// `#`). So `ostrel-app://localhost.evil.com/`, `ostrel-app://localhostx/` and
// `ostrel-app://x@localhost/` are not local.
bool is_private_origin_url(std::string_view page_url);

}  // namespace ostrel::host
