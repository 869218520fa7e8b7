/*
 * Shared argument readers for command handlers, which turn a missing or mistyped JSON argument
 * into an error instead of an exception.
 */
#include "table_service.hpp"

namespace ostrel::host {

Result<std::string> string_arg(const nlohmann::json& args, std::string_view key) {
  const std::string name(key);
  if (!args.is_object() || !args.contains(name) || !args[name].is_string()) {
    return make_error("invalid args `" + name + "`: expected a string");
  }
  return args[name].get<std::string>();
}

Result<std::uint64_t> rid_arg(const nlohmann::json& args) {
  // -1 and 3.0 are both refused, the latter because JSON stores it as a float.
  if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_integer() ||
      args["rid"].get<std::int64_t>() < 0) {
    return make_error("invalid args `rid`: expected a resource id");
  }
  return args["rid"].get<std::uint64_t>();
}

}  // namespace ostrel::host
