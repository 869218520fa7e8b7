#pragma once

// The service started in this process on a free loopback port, and HTTPS clients that verify
// its generated certificate (never with verification switched off).

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/service.hpp"

namespace ostrel::service::testing {

struct TestServiceConfig {
  std::uint64_t max_upload_bytes = 1024 * 1024;
  // Without a client build the service serves the API only.
  std::optional<std::filesystem::path> client_dir;
  bool local_identity = true;
  bool outbox_page = false;
};

class TestService {
 public:
  explicit TestService(const std::filesystem::path& data_dir, TestServiceConfig config = {});
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;
  // Stops the server (requests in flight finish) and closes the database.
  ~TestService();

  int port() const { return service_->port(); }
  Service& service() { return *service_; }
  Storage& storage() { return service_->storage(); }
  Sessions& sessions() { return service_->sessions(); }
  std::string cert_path() const { return service_->tls_paths().cert.string(); }
  std::filesystem::path database_path() const { return service_->options().data_dir / "ostrel.db"; }
  std::string origin() const { return "https://localhost:" + std::to_string(port()); }
  std::string log_text() const { return log_.str(); }

  // A client for https://localhost:PORT that trusts exactly the service's certificate and
  // sends paths exactly as given.
  std::unique_ptr<httplib::SSLClient> client() const;

 private:
  std::ostringstream log_;
  std::unique_ptr<Service> service_;
  std::thread thread_;
};

// Routes only the tests register: a JSON echo, a failing handler, and one route of each access
// level.
std::vector<Route> test_routes();

}  // namespace ostrel::service::testing
