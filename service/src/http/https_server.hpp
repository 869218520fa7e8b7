#pragma once

// The HTTPS listener: cpp-httplib's TLS server with the service's certificate, every request
// handed to the Dispatcher, and the library's own error answers turned into envelopes.

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/log.hpp"
#include "http/dispatcher.hpp"
#include "ostrel/result.hpp"
#include "tls/certificate.hpp"

namespace ostrel::service {

struct ServerTuning {
  std::size_t worker_threads = 64;  // each open keep-alive connection holds one
  std::size_t keep_alive_requests = 1000;
  int keep_alive_seconds = 5;
  int read_timeout_seconds = 30;
  int write_timeout_seconds = 30;
  std::uint64_t max_request_bytes = 0;  // 0: no limit from the library
};

class HttpsServer {
 public:
  static Result<std::unique_ptr<HttpsServer>> create(const TlsIdentity& identity,
                                                     const Dispatcher& dispatcher,
                                                     const ServerTuning& tuning, Log& log);

  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;
  ~HttpsServer();

  // Binds and starts listening; port 0 picks a free port. Returns the bound port.
  Result<int> bind(const std::string& host, int port);
  // Serves until stop(); in-flight requests finish before it returns.
  void run();
  // Stops accepting connections; safe from any thread.
  void stop();

 private:
  class Server;
  HttpsServer() = default;
  std::unique_ptr<Server> server_;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> run_started_{false};
  std::atomic<bool> run_finished_{false};
};

}  // namespace ostrel::service
