#pragma once

// Command names as pages send them: `plugin:{service}|{command}`.

#include <string>
#include <string_view>

#include <ostrel/result.hpp>

namespace ostrel::host {

struct CommandName {
  std::string service;
  std::string command;
};

// Service and command are each one or more of `A-Z a-z 0-9 _ -`; anything else (a missing
// prefix, an empty part, a second `|`, spaces) is an error value.
Result<CommandName> parse_command_name(std::string_view text);

std::string format_command_name(std::string_view service, std::string_view command);

}  // namespace ostrel::host
