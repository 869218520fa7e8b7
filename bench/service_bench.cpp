// service_bench: requests per second and latency of ostrel-service over HTTPS on loopback.
//
// Starts the service in this process on a free port with a scratch data directory, then runs
// the same load twice: first a small static file of the client build (the baseline: TLS, HTTP
// and the thread pool, no session or database), then GET /api/health/session (cookie lookup,
// session and user read from SQLite, JSON reply), the cheapest page-data-like request. Each
// client keeps one TLS connection open.
//
// Without --rate every client sends its next request as soon as the last answer is in, which
// saturates the machine: the latencies are then mostly queueing (clients / throughput). With
// --rate R each client sends R requests per second on a fixed schedule, and latency is taken
// from the scheduled time, so a slow answer also counts against the requests it delayed.
//
//   service_bench [--seconds N] [--clients N] [--threads N] [--rate R]

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "access/permissions.hpp"
#include "app/service.hpp"

namespace {

using namespace ostrel::service;
using Clock = std::chrono::steady_clock;

struct Settings {
  int seconds = 5;
  int clients = 50;
  std::size_t server_threads = 64;
  int rate = 0;  // requests per second per client; 0: as fast as answers come
};

struct PhaseResult {
  std::size_t requests = 0;
  std::size_t errors = 0;
  double seconds = 0;
  std::vector<double> latencies_ms;
};

double percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) {
    return 0;
  }
  const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

PhaseResult run_phase(const Settings& settings, int port, const std::string& ca_file,
                      const std::string& path, const httplib::Headers& headers) {
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(settings.clients));
  std::vector<std::size_t> errors(static_cast<std::size_t>(settings.clients), 0);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point deadline;
  std::vector<std::thread> threads;
  for (int c = 0; c < settings.clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::SSLClient client("localhost", port);
      client.set_ca_cert_path(ca_file);
      client.enable_server_certificate_verification(true);
      client.set_hostname_addr_map({{"localhost", "127.0.0.1"}});
      client.set_keep_alive(true);
      client.set_read_timeout(10);
      // The TLS handshake is not part of what is measured.
      auto warm = client.Get(path, headers);
      if (!warm || warm->status != 200) {
        ++errors[static_cast<std::size_t>(c)];
      }
      ++ready;
      while (!go) {
        std::this_thread::yield();
      }
      auto& mine = latencies[static_cast<std::size_t>(c)];
      mine.reserve(20000);
      const auto interval = settings.rate > 0
                                ? std::chrono::nanoseconds(1000000000LL / settings.rate)
                                : std::chrono::nanoseconds(0);
      // Clients start spread over one interval, so paced requests do not arrive in bursts.
      auto next = Clock::now() + interval * c / settings.clients;
      while (Clock::now() < deadline) {
        if (settings.rate > 0) {
          std::this_thread::sleep_until(next);
        }
        const auto start = settings.rate > 0 ? next : Clock::now();
        next += interval;
        auto result = client.Get(path, headers);
        const auto end = Clock::now();
        if (!result || result->status != 200) {
          ++errors[static_cast<std::size_t>(c)];
          continue;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      }
    });
  }
  while (ready < settings.clients) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto start = Clock::now();
  deadline = start + std::chrono::seconds(settings.seconds);
  go = true;
  for (auto& thread : threads) {
    thread.join();
  }
  PhaseResult result;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (std::size_t c = 0; c < latencies.size(); ++c) {
    result.requests += latencies[c].size();
    result.errors += errors[c];
    result.latencies_ms.insert(result.latencies_ms.end(), latencies[c].begin(), latencies[c].end());
  }
  std::sort(result.latencies_ms.begin(), result.latencies_ms.end());
  return result;
}

void report(const char* name, PhaseResult& result) {
  std::printf("%-28s %9zu %10.0f %8.2f %8.2f %8.2f %8.2f %7zu\n", name, result.requests,
              static_cast<double>(result.requests) / result.seconds,
              percentile(result.latencies_ms, 0.50), percentile(result.latencies_ms, 0.90),
              percentile(result.latencies_ms, 0.99),
              result.latencies_ms.empty() ? 0.0 : result.latencies_ms.back(), result.errors);
}

bool parse(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      return false;
    }
    const int value = std::atoi(argv[++i]);
    if (value <= 0) {
      return false;
    }
    if (name == "--seconds") {
      settings.seconds = value;
    } else if (name == "--clients") {
      settings.clients = value;
    } else if (name == "--rate") {
      settings.rate = value;
    } else if (name == "--threads") {
      settings.server_threads = static_cast<std::size_t>(value);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) {
    std::cerr << "usage: service_bench [--seconds N] [--clients N] [--threads N] [--rate R]\n";
    return 2;
  }

  char pattern[] = "/tmp/ostrel-service-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::cerr << "mkdtemp failed\n";
    return 1;
  }
  const std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "client");
  std::ofstream(dir / "client" / "index.html") << "<!doctype html><title>bench</title>";
  std::ofstream(dir / "client" / "small.txt") << std::string(512, 's');

  ServiceOptions options;
  options.data_dir = dir / "data";
  options.port = 0;
  options.client_dir = dir / "client";
  options.worker_threads = settings.server_threads;
  std::ostringstream log;
  auto service = Service::open(options, {}, log);
  if (!service) {
    std::cerr << "service: " << service.error().message << "\n";
    return 1;
  }
  Storage& storage = (*service)->storage();
  auto organisation = storage.create_organisation("Bench", AccountType::host, {});
  NewUser new_user;
  new_user.email = "bench@example.com";
  new_user.first_name = "Bench";
  new_user.organisation_id = organisation->id;
  auto user = storage.create_user(new_user);
  if (!organisation || !user ||
      !storage.put_organisation_member(organisation->id, user->id,
                                       full_organisation_permissions())) {
    std::cerr << "cannot create the bench account\n";
    return 1;
  }
  auto session = (*service)->sessions().start(user->id);
  auto port = (*service)->bind();
  if (!session || !port) {
    std::cerr << "cannot start\n";
    return 1;
  }
  std::thread server([&] { (*service)->run(); });
  const std::string ca_file = (*service)->tls_paths().cert.string();
  const httplib::Headers cookie = {{"Cookie", "ostrel_session=" + session->token}};

  std::printf(
      "ostrel-service on 127.0.0.1:%d, %d clients, %s, %d s per phase, %zu server "
      "threads, %u cores\n\n",
      *port, settings.clients,
      settings.rate > 0 ? (std::to_string(settings.rate) + " req/s each").c_str() : "closed loop",
      settings.seconds, settings.server_threads, std::thread::hardware_concurrency());
  std::printf("%-28s %9s %10s %8s %8s %8s %8s %7s\n", "request", "requests", "req/s", "p50 ms",
              "p90 ms", "p99 ms", "max ms", "errors");
  auto baseline = run_phase(settings, *port, ca_file, "/small.txt", {});
  report("GET /small.txt (static)", baseline);
  auto session_phase = run_phase(settings, *port, ca_file, "/api/health/session", cookie);
  report("GET /api/health/session", session_phase);

  (*service)->stop();
  server.join();
  service->reset();
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return 0;
}
