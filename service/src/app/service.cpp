/*
 * Assembles a Service in open(), each step using what the earlier ones made, and returns the first
 * error met, which also destroys the half-built object. Route handlers and the dispatcher work on
 * members of that same object, so it has to outlive them. A caller goes on with bind() and then
 * run(), which lasts until stop().
 */
#include "app/service.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include "core/clock.hpp"
#include "routes/route_catalogue.hpp"

namespace ostrel::service {

Result<std::unique_ptr<Service>> Service::open(const ServiceOptions& options,
                                               std::vector<Route> extra_routes,
                                               std::ostream& log_stream) {
  // sodium_init returns 1 when the library is already initialised, so a second Service in the same
  // process passes; only a negative value is a failure.
  if (sodium_init() < 0) {
    return make_error("libsodium could not be initialised");
  }
  // The constructor is private, so make_unique cannot reach it. The object is on the heap from the
  // start, so references to its members stay valid when the pointer is returned.
  std::unique_ptr<Service> service(new Service(options, log_stream));
  const std::filesystem::path& data_dir = options.data_dir;
  std::error_code error;
  // A directory that already exists is not an error here.
  std::filesystem::create_directories(data_dir, error);
  if (error) {
    return make_error("cannot create " + data_dir.string() + ": " + error.message());
  }
  ::chmod(data_dir.c_str(), 0700);

  // Taken before the TLS files, the database and the file store are opened, so a second service on
  // the same directory stops here without touching them.
  auto lock = DataDirLock::acquire(data_dir);
  if (!lock) {
    return lock.error();
  }
  service->lock_ = std::move(*lock);

  auto tls = ensure_tls_identity(data_dir / "tls");
  if (!tls) {
    return tls.error();
  }
  service->tls_ = std::move(*tls);

  auto storage = Storage::open(data_dir / "ostrel.db");
  if (!storage) {
    return storage.error();
  }
  service->storage_ = std::move(*storage);
  if (auto swept = service->storage_->delete_expired_sessions(now_iso()); !swept) {
    return swept.error();
  }
  if (auto swept = service->storage_->delete_expired_account_tokens(now_iso()); !swept) {
    return swept.error();
  }
  auto code_hasher = CodeHasher::open(data_dir / "verification.key");
  if (!code_hasher) {
    return code_hasher.error();
  }
  service->code_hasher_ = std::make_unique<CodeHasher>(std::move(*code_hasher));
  service->sessions_ = std::make_unique<Sessions>(*service->storage_);

  auto files = FileStore::open(data_dir / "files");
  if (!files) {
    return files.error();
  }
  service->files_ = std::move(*files);
  service->outbox_ =
      std::make_unique<Outbox>(data_dir / "outbox", *service->storage_, "ostrel.local");
  service->authoriser_ = std::make_unique<Authoriser>(*service->storage_, *service->sessions_);

  service->site_ = StaticSite::open(options.client_dir);
  if (!service->site_) {
    service->log_.info("no client build at " + options.client_dir.string() +
                       "; serving the API only");
  }

  Storage& store = *service->storage_;
  Log& log = service->log_;
  AuthRoutesDeps auth{
      store, *service->sessions_, *service->outbox_, service->origins_, *service->code_hasher_,
      log};
  auth.local_identity = options.local_identity;
  // The outbox pages are the one entry that may be absent: without --outbox-page their place holds
  // nullopt.
  std::vector<Route> routes = all_routes(RouteCatalogueDeps{
      FileRoutesDeps{store, *service->files_, *service->authoriser_, log,
                     options.limits.upload_bytes},
      auth,
      AccountRoutesDeps{store, *service->files_, log},
      OnboardingRoutesDeps{store, log},
      LayoutRoutesDeps{store, log},
      ApplicationRoutesDeps{store, log},
      DemoRoutesDeps{store, log},
      OrganisationRoutesDeps{store, *service->files_, log},
      ProjectRoutesDeps{store, *service->files_, log},
      NavigationRoutesDeps{store, log},
      DashboardRoutesDeps{store, log},
      PresetRoutesDeps{store, log},
      DirectoryRoutesDeps{store, *service->outbox_, service->origins_, log},
      ReferenceRoutesDeps{store, log},
      RecordRoutesDeps{store, log},
      options.outbox_page ? std::optional(OutboxPagesDeps{store, log}) : std::nullopt,
      DesktopUpdateRoutesDeps{options.data_dir / "releases"},
      ProgramRoutesDeps{store, log},
      WorkflowRoutesDeps{store, log},
      CommercialSettingsRoutesDeps{store, log},
      ContractRoutesDeps{store, log},
      ContractSettingsRoutesDeps{store, log},
  });
  // The extra routes must join before the list is moved into RouteTable::build.
  for (Route& route : extra_routes) {
    routes.push_back(std::move(route));
  }
  auto table = RouteTable::build(std::move(routes));
  if (!table) {
    return table.error();
  }
  service->routes_ = std::move(*table);
  service->dispatcher_ =
      std::make_unique<Dispatcher>(*service->routes_, *service->authoriser_, service->origins_,
                                   service->site_, options.limits, service->log_);

  ServerTuning tuning;
  tuning.worker_threads = options.worker_threads;
  // A file of exactly upload_bytes arrives in a larger body, because multipart boundaries and part
  // headers surround it; the overhead leaves room for them.
  tuning.max_request_bytes = options.limits.upload_bytes + kMultipartOverhead;
  auto server = HttpsServer::create(service->tls_, *service->dispatcher_, tuning, service->log_);
  if (!server) {
    return server.error();
  }
  service->server_ = std::move(*server);
  return service;
}

// Members are destroyed in reverse order of declaration: the server goes first, and lock_ goes
// after storage_, so no other service can take the directory while the database is still open.
// Keep that order when adding members.
Service::~Service() = default;

Result<int> Service::bind() {
  auto port = server_->bind(options_.host, options_.port);
  if (!port) {
    return port.error();
  }
  port_ = *port;
  // When port 0 was asked for, the real port is known only now, so the origin policy learns it
  // here, before run() serves requests.
  origins_.set_port(port_);
  return port_;
}

void Service::run() { server_->run(); }

void Service::stop() { server_->stop(); }

}  // namespace ostrel::service
