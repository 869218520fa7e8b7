#include "table_service.hpp"

namespace ostrel::host {

Result<std::string> string_arg(const nlohmann::json& args, std::string_view key) {
  const std::string name(key);
  if (!args.is_object() || !args.contains(name) || !args[name].is_string()) {
    return make_error("invalid args `" + name + "`: expected a string");
  }
  return args[name].get<std::string>();
}

}  // namespace ostrel::host
