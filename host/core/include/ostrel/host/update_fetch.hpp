#pragma once

// The updater's own HTTPS requests (the manifest and the package), made with libcurl on the
// calling thread. Only `https` is spoken, redirects included; TLS is always verified. A response
// is held in memory up to a limit, and a transfer that receives nothing for a while is ended
// with an error rather than left hanging.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <ostrel/host/http_request.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

struct UpdateFetchOptions {
  // PEM certificates trusted besides the system's (development builds: the local service's).
  std::string extra_ca_pem;
  std::string user_agent;
};

struct UpdateFetchRequest {
  std::string url;
  HeaderList headers;
  // What is fetched, for error texts ("update package").
  std::string what = "response";
  std::uint64_t max_bytes = 0;
  std::chrono::milliseconds connect_timeout{30000};
  // The whole transfer; none when not set.
  std::optional<std::chrono::milliseconds> timeout;
  // A transfer that receives no byte for this long fails.
  std::chrono::milliseconds stall_timeout{30000};
  // Ask for compressed transfer (the manifest); a package is compressed already.
  bool accept_encoding = false;
  // For a success status, once the response's head is in: the Content-Length, if given.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  // Each piece of a success response's body as it arrives.
  std::function<void(std::size_t)> on_piece;
};

struct UpdateFetchResponse {
  long status = 0;
  std::string body;  // only for success statuses
};

class UpdateFetcher {
 public:
  static Result<std::unique_ptr<UpdateFetcher>> create(UpdateFetchOptions options);
  ~UpdateFetcher();
  UpdateFetcher(const UpdateFetcher&) = delete;
  UpdateFetcher& operator=(const UpdateFetcher&) = delete;

  // A non-success status is a response, not an error; transport failures, stalls, oversized
  // bodies and stop() are errors.
  Result<UpdateFetchResponse> get(const UpdateFetchRequest& request);

  // Ends the transfers in progress (from any thread); later ones fail at once.
  void stop();

  struct State;

 private:
  explicit UpdateFetcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::host
