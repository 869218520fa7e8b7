#pragma once

// The HTTP channel: requests the page describes, made by the host outside the web view's
// cross-origin rules, only towards the HTTP scope, with the host's own persistent cookie jar.
//
// A request is a resource the page knows by its `rid` (`fetch`); sending it (`fetch_send`)
// answers with the response's status, headers, final URL and a second `rid` for the body, which
// the page reads piece by piece (`fetch_read_body`). Transfers run on a small pool of worker
// threads, each driving its transfers with one libcurl multi handle, never on the caller's
// thread; replies arrive on those threads. Redirects are followed by the channel itself, one hop
// at a time, so every target is checked against the scope before anything is sent to it.
//
// Each resource belongs to the page (window label) that made it: other pages cannot see it, and
// `drop_owner` ends everything of a page that went away.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <ostrel/host/permissions.hpp>
#include <ostrel/host/registry.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

struct HttpChannelOptions {
  // The cookie jar file, loaded at creation and rewritten whenever a response changes the jar.
  // Empty: cookies live in memory only.
  std::filesystem::path cookie_file;
  // PEM certificates trusted in addition to the system's (development builds trust the local
  // service's own certificate this way). TLS verification itself is never switched off.
  std::string extra_ca_pem;
  // Sent when the page gives no User-Agent.
  std::string user_agent;
  std::size_t workers = 2;
  // Problems that are not any caller's error (an unreadable jar line, a failed jar write).
  std::function<void(const std::string&)> log;
};

// The error text of every request cancelled before it finished.
inline constexpr std::string_view kRequestCancelled = "Request cancelled";

class HttpChannel {
 public:
  static Result<std::unique_ptr<HttpChannel>> create(HttpScope scope, HttpChannelOptions options);
  // Stops the workers; transfers still running are abandoned.
  ~HttpChannel();
  HttpChannel(const HttpChannel&) = delete;
  HttpChannel& operator=(const HttpChannel&) = delete;

  // `fetch`: checks and records the request (nothing is sent yet); the request's rid.
  Result<std::uint64_t> fetch(std::string_view owner, const nlohmann::json& client_config);
  // `fetch_send`: starts the transfer; `reply` gets `{status, statusText, url, headers, rid}` once
  // the final response's headers are in, or the error. `Set-Cookie` headers stay with the jar.
  void send(std::string_view owner, std::uint64_t rid, Reply reply);
  // `fetch_read_body`: the next piece of the body (see body_stream.hpp for the framing); waits
  // for bytes when none are buffered. The reply that ends the body releases the response.
  void read_body(std::string_view owner, std::uint64_t rid, Reply reply);
  // `fetch_cancel` (request rid) and `fetch_cancel_body` (response rid): abort the transfer at
  // once and release it; a pending send or read fails with kRequestCancelled. Unknown rids are
  // ignored: the transfer may just have finished.
  void cancel(std::string_view owner, std::uint64_t rid);
  void cancel_body(std::string_view owner, std::uint64_t rid);
  // `resources|close`: releases one resource. Closing a response, or a request whose response
  // has not arrived, aborts the transfer. False when the owner has no resource of that rid.
  bool close(std::string_view owner, std::uint64_t rid);
  // Cancels and releases everything `owner` holds (its page reloaded or its window closed).
  void drop_owner(std::string_view owner);

  std::size_t resource_count() const;

  struct State;

 private:
  explicit HttpChannel(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::host
