#include <ostrel/host/generated_context.hpp>

namespace ostrel::host {

GeneratedContext make_context(const EmbeddedTable& assets) {
  Config config = builtin_config();
  Permissions permissions(config.service_origin);
  return GeneratedContext{std::move(config), std::move(permissions), &assets};
}

}  // namespace ostrel::host
