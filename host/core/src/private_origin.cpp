#include <ostrel/host/private_origin.hpp>

namespace ostrel::host {

bool is_private_origin_url(std::string_view page_url) {
  if (!page_url.starts_with(kPrivateOrigin)) {
    return false;
  }
  // Anything but the end of the authority here (`.evil.com`, `x`, `:8080`, `@host`) means a
  // different host, a port or user info: none of them is our origin.
  const std::string_view rest = page_url.substr(kPrivateOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace ostrel::host
