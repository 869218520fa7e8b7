#pragma once

// The command line of ostrel-service.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "http/dispatcher.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

struct ServiceOptions {
  std::filesystem::path data_dir;
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port
  bool seed_demo = false;
  // The stand-in pages of the outside identity providers at /auth/{provider}.
  bool local_identity = true;
  // The pages that show sent mail at /outbox (for one machine and the end-to-end tests).
  bool outbox_page = false;
  std::filesystem::path client_dir;
  BodyLimits limits;
  std::size_t worker_threads = 64;
};

struct CommandLine {
  ServiceOptions options;
  bool help = false;
};

// The client build the service was configured with (the OSTREL_CLIENT_DIR cache path).
std::filesystem::path default_client_dir();

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments);
std::string usage_text();

}  // namespace ostrel::service
