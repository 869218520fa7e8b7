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

}  // namespace ostrel::host
