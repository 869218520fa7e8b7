/*
 * Converts between a service and command pair and its single text form. Parsing checks both parts,
 * while formatting joins whatever it is given.
 */
#include <algorithm>

#include <ostrel/host/command_name.hpp>

namespace ostrel::host {
namespace {

constexpr std::string_view kPrefix = "plugin:";

bool is_name_part(std::string_view part) {
  // all_of is true for an empty range, so emptiness needs its own test.
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

}  // namespace

Result<CommandName> parse_command_name(std::string_view text) {
  const auto invalid = [text] {
    return make_error("invalid command name '" + std::string(text) +
                      "': expected plugin:{service}|{command}");
  };
  if (!text.starts_with(kPrefix)) {
    return invalid();
  }
  const std::string_view rest = text.substr(kPrefix.size());
  // The first bar splits the text: "plugin:fs|read" gives "fs" and "read", while "plugin:a|b|c"
  // leaves "b|c" as the command, which is refused for its bar.
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) {
    return invalid();
  }
  const std::string_view service = rest.substr(0, bar);
  const std::string_view command = rest.substr(bar + 1);
  if (!is_name_part(service) || !is_name_part(command)) {
    return invalid();
  }
  return CommandName{std::string(service), std::string(command)};
}

std::string format_command_name(std::string_view service, std::string_view command) {
  std::string name;
  name.reserve(kPrefix.size() + service.size() + 1 + command.size());
  name.append(kPrefix).append(service).append("|").append(command);
  return name;
}

}  // namespace ostrel::host
