#include "http/https_server.hpp"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <exception>
#include <thread>

namespace ostrel::service {

namespace {

constexpr const char* kAnyPath = R"([\s\S]*)";

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

bool install_identity(SSL_CTX& context, const TlsIdentity& identity) {
  std::unique_ptr<BIO, BioFree> cert_bio(
      BIO_new_mem_buf(identity.cert_pem.data(), static_cast<int>(identity.cert_pem.size())));
  std::unique_ptr<BIO, BioFree> key_bio(
      BIO_new_mem_buf(identity.key_pem.data(), static_cast<int>(identity.key_pem.size())));
  if (!cert_bio || !key_bio) {
    return false;
  }
  std::unique_ptr<X509, X509Free> cert(
      PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  return cert && key && SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) == 1 &&
         SSL_CTX_use_certificate(&context, cert.get()) == 1 &&
         SSL_CTX_use_PrivateKey(&context, key.get()) == 1 &&
         SSL_CTX_check_private_key(&context) == 1;
}

}  // namespace

// The library keeps its listening socket to itself; this subclass reaches it to widen the
// accept backlog, which the packaged build fixes at 5 (too few for a burst of connections).
class HttpsServer::Server : public httplib::SSLServer {
 public:
  using httplib::SSLServer::SSLServer;
  void widen_backlog() {
    const auto socket = svr_sock_.load();
    if (socket != INVALID_SOCKET) {
      ::listen(socket, SOMAXCONN);
    }
  }
};

Result<std::unique_ptr<HttpsServer>> HttpsServer::create(const TlsIdentity& identity,
                                                         const Dispatcher& dispatcher,
                                                         const ServerTuning& tuning, Log& log) {
  std::unique_ptr<HttpsServer> server(new HttpsServer());
  server->server_ = std::make_unique<Server>(
      [&identity](SSL_CTX& context) { return install_identity(context, identity); });
  Server& https = *server->server_;
  if (!https.is_valid()) {
    return make_error("the TLS certificate or key could not be loaded");
  }

  const std::size_t threads = tuning.worker_threads;
  https.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  https.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which would let a second service bind the
  // same port and silently share its connections; address reuse alone is what a restart needs.
  https.set_socket_options([](socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  https.set_keep_alive_max_count(tuning.keep_alive_requests);
  https.set_keep_alive_timeout(tuning.keep_alive_seconds);
  https.set_read_timeout(tuning.read_timeout_seconds);
  https.set_write_timeout(tuning.write_timeout_seconds);
  if (tuning.max_request_bytes > 0) {
    https.set_payload_max_length(static_cast<std::size_t>(tuning.max_request_bytes));
  }

  const Dispatcher* target = &dispatcher;
  auto plain = [target](const httplib::Request& request, httplib::Response& response) {
    target->handle(request, response, nullptr);
  };
  auto with_body = [target](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) {
    target->handle(request, response, &reader);
  };
  https.Get(kAnyPath, plain);
  https.Options(kAnyPath, plain);
  https.Post(kAnyPath, with_body);
  https.Put(kAnyPath, with_body);
  https.Patch(kAnyPath, with_body);
  https.Delete(kAnyPath, with_body);

  // Failures the library answers by itself (malformed requests, oversized bodies) still get the
  // envelope; replies that already have a body are left alone.
  https.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty() || response.content_length_ > 0) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        Reply reply = failure(response.status, default_failure_text(response.status));
        response.set_content(reply.body, reply.content_type);
        return httplib::Server::HandlerResponse::Handled;
      }));
  https.set_exception_handler(
      [&log](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
        log.error("unhandled exception serving " + request.method + " " + request.path);
        Reply reply = failure(500, text::kInternalError);
        response.status = 500;
        response.set_content(reply.body, reply.content_type);
      });
  return server;
}

HttpsServer::~HttpsServer() = default;

Result<int> HttpsServer::bind(const std::string& host, int port) {
  int bound = port;
  if (port == 0) {
    bound = server_->bind_to_any_port(host);
    if (bound <= 0) {
      return make_error("cannot listen on " + host + " (no free port)");
    }
  } else if (!server_->bind_to_port(host, port)) {
    return make_error("cannot listen on " + host + ":" + std::to_string(port) +
                      " (in use, or not an address of this machine)");
  }
  server_->widen_backlog();
  return bound;
}

void HttpsServer::run() {
  run_started_ = true;
  if (!stop_requested_) {
    server_->listen_after_bind();
  }
  run_finished_ = true;
}

void HttpsServer::stop() {
  stop_requested_ = true;
  // The library ignores stop() until its accept loop is running, so a stop that arrives just
  // before run() gets there waits for it (run() itself returns at once when it comes later).
  while (run_started_ && !run_finished_) {
    if (server_->is_running()) {
      server_->stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace ostrel::service
