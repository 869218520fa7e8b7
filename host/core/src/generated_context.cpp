/*
 * Builds configuration and permissions from one normalised origin; the context only points to the
 * asset table, which must outlive it.
 */
#include <ostrel/host/generated_context.hpp>

namespace ostrel::host {

GeneratedContext make_context(const EmbeddedTable& assets) {
  return make_context(assets, compiled_service_origin());
}

GeneratedContext make_context(const EmbeddedTable& assets, std::string_view service_origin) {
  Config config = make_config(service_origin);
  Permissions permissions(config.service_origin);
  return GeneratedContext{std::move(config), std::move(permissions), &assets};
}

}  // namespace ostrel::host
