/*
 * Sends requests to the running service over HTTPS, turns each outcome into an ApiReply, and reads
 * back mail and codes for the tests. get, post and call choose the headers and hand over to send,
 * while upload posts its multipart form through the same client itself. A failed exchange is not
 * thrown but shows as status 0. mail_to and run_sql go past the HTTP interface to the stored data
 * and throw when that fails.
 */
#include "support/api_client.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "http/url.hpp"
#include "storage/sqlite.hpp"

namespace ostrel::service::testing {

std::string ApiReply::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

std::string ApiReply::session_cookie() const {
  const std::string set_cookie = header("Set-Cookie");
  // Cuts off the cookie's attributes: "ostrel_session=abc; Path=/" gives "ostrel_session=abc".
  // Without a ';' find returns npos and the whole value is kept, and a missing header gives "".
  return set_cookie.substr(0, set_cookie.find(';'));
}

ApiReply ApiClient::send(const std::string& method, const std::string& path,
                         const httplib::Headers& headers, const std::string& body,
                         const std::string& content_type) {
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  // The body travels only together with a content type; a body passed without one is not sent.
  if (!content_type.empty()) {
    request.headers.emplace("Content-Type", content_type);
    request.body = body;
  }
  auto result = http_->send(request);
  ApiReply reply;
  if (!result) {
    return reply;
  }
  reply.status = result->status;
  reply.text = result->body;
  reply.headers = result->headers;
  // With exceptions turned off, a reply that is not JSON gives a discarded value instead of a
  // throw, and its raw form can still be read from text.
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  return reply;
}

ApiReply ApiClient::get(const std::string& path, const std::string& cookie) {
  httplib::Headers headers;
  if (!cookie.empty()) {
    headers.emplace("Cookie", cookie);
  }
  return send("GET", path, headers);
}

ApiReply ApiClient::post(const std::string& path, const nlohmann::json& body,
                         const std::string& cookie) {
  httplib::Headers headers = {{"Origin", service_.origin()}};
  if (!cookie.empty()) {
    headers.emplace("Cookie", cookie);
  }
  return send("POST", path, headers, body.dump(), "application/json");
}

ApiReply ApiClient::call(const std::string& method, const std::string& path,
                         const nlohmann::json& body, const std::string& cookie) {
  httplib::Headers headers = {{"Origin", service_.origin()}, {"Cookie", cookie}};
  // Only a null body is left out; an empty JSON object is not null and goes out as "{}".
  if (body.is_null()) {
    return send(method, path, headers);
  }
  return send(method, path, headers, body.dump(), "application/json");
}

ApiReply ApiClient::upload(const std::string& key, const std::string& scope,
                           const std::string& content, const std::string& file_name,
                           const std::string& cookie) {
  const httplib::MultipartFormDataItems items = {{"file", content, file_name, ""}};
  // Only the key is encoded here. The scope is appended as it stands, so it must start with '&'
  // and already be fit for a URL.
  auto result = http_->Post("/api/files/storage?key=" + percent_encode(key) + scope,
                            {{"Origin", service_.origin()}, {"Cookie", cookie}}, items);
  ApiReply reply;
  if (!result) {
    return reply;
  }
  reply.status = result->status;
  reply.text = result->body;
  reply.headers = result->headers;
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  return reply;
}

std::vector<SentMail> mail_to(Storage& storage, const std::string& address) {
  auto entries = storage.list_outbox();
  if (!entries) {
    throw std::runtime_error(entries.error().message);
  }
  std::vector<SentMail> found;
  for (const OutboxEntry& entry : *entries) {  // newest first
    // Compares the whole recipients string, so a message counts only when its recipients are
    // exactly this address.
    if (entry.recipients != address) {
      continue;
    }
    auto full = storage.find_outbox_entry(entry.id);
    // The lookup has two layers, a storage error and an entry that is not there, and either one
    // throws.
    if (!full || !*full) {
      throw std::runtime_error("outbox entry vanished");
    }
    found.push_back({entry.recipients, entry.subject, (*full)->text});
  }
  std::reverse(found.begin(), found.end());
  return found;
}

std::string code_in(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The line must be the code and nothing else: "123456" matches, "Code: 123456" does not. The
    // first match wins.
    if (line.size() == 6 &&
        std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return line;
    }
  }
  return {};
}

void run_sql(const std::filesystem::path& database, const std::string& sql) {
  auto connection = sqlite::Connection::open(database);
  if (!connection) {
    throw std::runtime_error(connection.error().message);
  }
  if (auto done = (*connection)->run_script(sql); !done) {
    throw std::runtime_error(done.error().message);
  }
}

}  // namespace ostrel::service::testing
