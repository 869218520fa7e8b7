#pragma once

// Calls to a TestService the way the client makes them (JSON bodies, the session cookie), and
// what the service mailed, read back from its outbox.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_service.hpp"

namespace ostrel::service::testing {

struct ApiReply {
  int status = 0;  // 0: no response at all
  nlohmann::json body;
  std::string text;
  httplib::Headers headers;

  std::string header(const std::string& name) const;
  // "ostrel_session=..." from the Set-Cookie header, for the Cookie header of later calls.
  std::string session_cookie() const;
};

class ApiClient {
 public:
  explicit ApiClient(TestService& service) : service_(service), http_(service.client()) {
    http_->set_keep_alive(true);
  }

  ApiReply get(const std::string& path, const std::string& cookie = {});
  ApiReply post(const std::string& path, const nlohmann::json& body,
                const std::string& cookie = {});
  // Any method with a JSON body (or none when `body` is null), as the client's browser sends it.
  ApiReply call(const std::string& method, const std::string& path, const nlohmann::json& body,
                const std::string& cookie);
  ApiReply send(const std::string& method, const std::string& path, const httplib::Headers& headers,
                const std::string& body = {}, const std::string& content_type = {});
  // Stores one file as the client's upload does: POST /api/files/storage?key=... (the key
  // percent-encoded) with `scope` appended to the query ("&projectId=...&organisationId=...").
  ApiReply upload(const std::string& key, const std::string& scope, const std::string& content,
                  const std::string& file_name, const std::string& cookie);
  httplib::SSLClient& http() { return *http_; }

 private:
  TestService& service_;
  std::unique_ptr<httplib::SSLClient> http_;
};

struct SentMail {
  std::string to;
  std::string subject;
  std::string text;
};

// Every message the service has sent to the address, oldest first.
std::vector<SentMail> mail_to(Storage& storage, const std::string& address);
// The six-digit code standing on a line of its own in the text, or "" when there is none.
std::string code_in(const std::string& text);

// Runs SQL straight on the service's database: for states no call can reach in a test, such as
// a code that has expired.
void run_sql(const std::filesystem::path& database, const std::string& sql);

}  // namespace ostrel::service::testing
