#pragma once

// The whole service assembled from its modules: data directory, TLS identity, storage, sessions,
// file store, outbox, route table and the HTTPS server. main() and the tests both start it
// through this class.

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "access/authoriser.hpp"
#include "access/sessions.hpp"
#include "app/data_dir_lock.hpp"
#include "app/options.hpp"
#include "auth/code_hasher.hpp"
#include "core/log.hpp"
#include "files/file_store.hpp"
#include "http/dispatcher.hpp"
#include "http/https_server.hpp"
#include "http/origin_policy.hpp"
#include "http/route_table.hpp"
#include "http/static_site.hpp"
#include "mail/outbox.hpp"
#include "ostrel/result.hpp"
#include "storage/storage.hpp"
#include "tls/certificate.hpp"

namespace ostrel::service {

class Service {
 public:
  // Prepares everything up to (not including) listening. `extra_routes` join the route table
  // (the tests add their own helpers this way).
  static Result<std::unique_ptr<Service>> open(const ServiceOptions& options,
                                               std::vector<Route> extra_routes = {},
                                               std::ostream& log_stream = std::cerr);
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service();

  // Binds the listening socket and returns the port (the real one when 0 was asked for).
  Result<int> bind();
  // Serves until stop(); requests in flight finish first.
  void run();
  void stop();

  int port() const { return port_; }
  Storage& storage() { return *storage_; }
  Sessions& sessions() { return *sessions_; }
  Outbox& outbox() { return *outbox_; }
  FileStore& files() { return *files_; }
  const Authoriser& authoriser() const { return *authoriser_; }
  const TlsIdentity& tls() const { return tls_; }
  TlsPaths tls_paths() const { return TlsPaths::in(options_.data_dir / "tls"); }
  const ServiceOptions& options() const { return options_; }
  Log& log() { return log_; }

 private:
  Service(const ServiceOptions& options, std::ostream& log_stream)
      : options_(options), log_(log_stream) {}

  ServiceOptions options_;
  Log log_;
  std::unique_ptr<DataDirLock> lock_;
  TlsIdentity tls_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<CodeHasher> code_hasher_;
  std::unique_ptr<Sessions> sessions_;
  std::unique_ptr<FileStore> files_;
  std::unique_ptr<Outbox> outbox_;
  std::unique_ptr<Authoriser> authoriser_;
  OriginPolicy origins_;
  std::optional<StaticSite> site_;
  std::optional<RouteTable> routes_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<HttpsServer> server_;
  int port_ = 0;
};

}  // namespace ostrel::service
