#pragma once

// The application's built-in data, made once at start-up and read-only afterwards.

#include <ostrel/host/config.hpp>
#include <ostrel/host/embedded_assets.hpp>
#include <ostrel/host/permissions.hpp>

namespace ostrel::host {

struct GeneratedContext {
  Config config;
  Permissions permissions;
  const EmbeddedTable* assets;
};

GeneratedContext make_context(const EmbeddedTable& assets);
// The same for another service origin (development builds point the host at a test server); the
// HTTP scope and the update endpoint follow it.
GeneratedContext make_context(const EmbeddedTable& assets, std::string_view service_origin);

}  // namespace ostrel::host
