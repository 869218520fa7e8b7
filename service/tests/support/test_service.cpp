/*
 * Runs a real service on a thread of its own and hands out HTTPS clients that reach it. The
 * constructor opens the service, binds it and only then starts the thread, so a failure in the
 * first two steps throws to the test. test_routes adds small endpoints that exercise access rules,
 * permissions, bodies and a throwing handler.
 */
#include "support/test_service.hpp"

#include <stdexcept>

namespace ostrel::service::testing {

TestService::TestService(const std::filesystem::path& data_dir, TestServiceConfig config) {
  ServiceOptions options;
  options.data_dir = data_dir;
  // Port 0 lets the system pick a free port, so several services can run side by side.
  options.port = 0;
  options.client_dir = config.client_dir.value_or(data_dir / "no-client-build");
  options.limits.upload_bytes = config.max_upload_bytes;
  options.worker_threads = 8;
  options.local_identity = config.local_identity;
  options.outbox_page = config.outbox_page;
  auto opened = Service::open(options, test_routes(), log_);
  if (!opened) {
    throw std::runtime_error("service did not open: " + opened.error().message);
  }
  service_ = std::move(*opened);
  auto port = service_->bind();
  if (!port) {
    throw std::runtime_error("service did not bind: " + port.error().message);
  }
  // Binding is already done, so a client can be made as soon as the constructor returns. The
  // thread captures `this`, so the object must stay where it is while it runs.
  thread_ = std::thread([this] { service_->run(); });
}

TestService::~TestService() {
  // The stop has to come first: join waits for run() to return, and a thread destroyed without
  // being joined would end the program.
  service_->stop();
  thread_.join();
}

std::unique_ptr<httplib::SSLClient> TestService::client() const {
  auto client = std::make_unique<httplib::SSLClient>("localhost", port());
  client->set_ca_cert_path(cert_path());
  client->enable_server_certificate_verification(true);
  client->set_hostname_addr_map({{"localhost", "127.0.0.1"}});
  // Paths go out exactly as written, so a key that a caller has percent-encoded is not encoded a
  // second time.
  client->set_url_encode(false);
  client->set_tcp_nodelay(true);  // as browsers do; else a body sent after its headers waits
  client->set_connection_timeout(5);
  client->set_read_timeout(10);
  return client;
}

std::vector<Route> test_routes() {
  return {
      Route{"POST", "/api/test/echo", Access::signed_in, std::nullopt, false, BodyKind::json,
            [](RequestContext& context) {
              return success({{"received", context.body}});
            }},
      Route{"GET", "/api/test/fail", Access::anyone, std::nullopt, false, BodyKind::none,
            [](RequestContext&) -> Reply { throw std::runtime_error("secret detail 42"); }},
      Route{"GET", "/api/test/projects/{organisationId}/{projectId}/contracts",
            Access::project_member, PermissionRequirement{"contracts", "can_view_contracts"}, false,
            BodyKind::none,
            [](RequestContext& context) {
              return success({{"projectId", context.project->id},
                              {"organisationId", context.organisation->id}});
            }},
      Route{"POST", "/api/test/projects/{organisationId}/{projectId}/contracts",
            Access::project_member, PermissionRequirement{"contracts", "can_create_contracts"},
            false, BodyKind::json,
            [](RequestContext& context) {
              return success({{"created", context.body}});
            }},
      Route{"GET", "/api/test/organisations/{organisationId}/settings", Access::organisation_member,
            PermissionRequirement{"settings", "can_view_settings"}, false, BodyKind::none,
            [](RequestContext& context) {
              return success({{"organisationName", context.organisation->name}});
            }},
  };
}

}  // namespace ostrel::service::testing
