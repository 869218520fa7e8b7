// ostrel-service: the local stand-in for the hosted service.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/service.hpp"
#include "app/shutdown_signals.hpp"
#include "seed/demo_seed.hpp"

int main(int argc, char** argv) {
  using namespace ostrel::service;

  // Before any thread exists, so that only the watcher ever takes these signals.
  ShutdownSignals signals;
  // A client that goes away mid-response must cost only that response, not the process.
  std::signal(SIGPIPE, SIG_IGN);

  auto command = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!command) {
    std::cerr << "ostrel-service: " << command.error().message << "\n\n" << usage_text();
    return 2;
  }
  if (command->help) {
    std::cout << usage_text();
    return 0;
  }

  auto service = Service::open(command->options);
  if (!service) {
    std::cerr << "ostrel-service: " << service.error().message << "\n";
    return 1;
  }
  if (command->options.seed_demo) {
    if (auto seeded = seed_demo((*service)->storage(), std::cout); !seeded) {
      std::cerr << "ostrel-service: seeding the demo failed: " << seeded.error().message << "\n";
      return 1;
    }
  }
  auto port = (*service)->bind();
  if (!port) {
    std::cerr << "ostrel-service: " << port.error().message << "\n";
    return 1;
  }

  Service& running = **service;
  signals.watch([&running](int) {
    running.log().info("shutting down");
    running.stop();
  });
  std::cout << "ostrel-service listening on https://127.0.0.1:" << *port << std::endl;
  running.run();
  running.log().info("stopped");
  return 0;
}
