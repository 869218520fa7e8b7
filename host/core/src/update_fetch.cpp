/*
 * Performs blocking https downloads into memory through libcurl, with a size limit, a stall limit
 * and a way to stop from outside. Each get sets up its own easy handle and a Transfer that the two
 * libcurl callbacks share: on_body collects data and on_progress watches for a stop or a stall. A
 * callback can only abort the transfer, so it leaves the reason in a flag, and get turns that flag
 * into the error once curl_easy_perform returns.
 */
#include <array>

#include <ostrel/host/update_fetch.hpp>

#include "ca_bundle.hpp"
#include "curl_handles.hpp"

namespace ostrel::host {

struct UpdateFetcher::State {
  explicit State(UpdateFetchOptions fetch_options) : options(std::move(fetch_options)) {}
  CurlGlobal curl;
  UpdateFetchOptions options;
  std::string ca_bundle;  // empty: libcurl's default bundle
  // Atomic because stop may be called while another thread is inside get. It is never cleared, so
  // a stopped fetcher stays stopped.
  std::atomic<bool> stopped{false};
};

namespace {

using Clock = std::chrono::steady_clock;

// Lives on the stack of get and refers to the request and the stop flag without owning them;
// libcurl holds a plain pointer to it during the transfer.
struct Transfer {
  Transfer(const UpdateFetchRequest& fetch, const std::atomic<bool>& stop, CURL* handle)
      : request(fetch), stopped(stop), easy(handle) {}
  const UpdateFetchRequest& request;
  const std::atomic<bool>& stopped;
  CURL* easy;
  std::string body;
  bool started = false;
  bool too_large = false;
  bool stalled = false;
  // The stall clock runs from construction, so time spent connecting and waiting for the first
  // byte counts too.
  Clock::time_point last_data = Clock::now();
  curl_off_t last_total = 0;
};

bool success(long status) { return status >= 200 && status < 300; }

// Runs once per successful response, before its data is stored. libcurl reports -1 when the length
// is unknown, which on_start receives as nullopt. Memory is reserved only within max_bytes, so an
// announced size alone cannot cause a larger allocation.
void start(Transfer& transfer) {
  transfer.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && static_cast<std::uint64_t>(length) <= transfer.request.max_bytes) {
    transfer.body.reserve(static_cast<std::size_t>(length));
  }
  if (transfer.request.on_start) {
    transfer.request.on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
}

// Returning anything other than the length received makes libcurl abort. Bodies outside 2xx are
// therefore reported as consumed but dropped, and get can still return their status.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (!success(status)) return length;  // an error page is nobody's business
  if (!transfer.started) {
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Checked before start, so on_start is not called for a body that is already known to be too
    // large.
    if (announced >= 0 && static_cast<std::uint64_t>(announced) > transfer.request.max_bytes) {
      transfer.too_large = true;
      return 0;
    }
    start(transfer);
  }
  // The announced length can be absent, or count compressed bytes while data arrives here decoded,
  // so the running total is checked as well.
  if (transfer.body.size() + length > transfer.request.max_bytes) {
    transfer.too_large = true;
    return 0;
  }
  transfer.body.append(data, length);
  if (transfer.request.on_piece) transfer.request.on_piece(length);
  return length;
}

// libcurl calls this regularly even when no data moves, which is what lets a stop or a stall be
// noticed on a silent connection. A nonzero return aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.stopped.load()) return 1;
  const auto now = Clock::now();
  if (received != transfer.last_total) {
    transfer.last_total = received;
    transfer.last_data = now;
  } else if (now - transfer.last_data > transfer.request.stall_timeout) {
    transfer.stalled = true;
    return 1;
  }
  return 0;
}

// Fractions are cut off: 1500 ms reads as "1 second" and 999 ms as "0 seconds".
std::string seconds_text(std::chrono::milliseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

UpdateFetcher::UpdateFetcher(std::unique_ptr<State> state) : state_(std::move(state)) {}
UpdateFetcher::~UpdateFetcher() = default;

Result<std::unique_ptr<UpdateFetcher>> UpdateFetcher::create(UpdateFetchOptions options) {
  auto state = std::make_unique<State>(std::move(options));
  if (!state->curl.ok()) return make_error("libcurl could not be initialised");
  if (!state->options.extra_ca_pem.empty()) {
    auto bundle = ca_bundle_with(state->options.extra_ca_pem);
    if (!bundle) return bundle.error();
    state->ca_bundle = std::move(*bundle);
  }
  return std::unique_ptr<UpdateFetcher>(new UpdateFetcher(std::move(state)));
}

void UpdateFetcher::stop() { state_->stopped = true; }

// An HTTP error status is not an error here: the response comes back with its status and an empty
// body. Errors stand for a refused URL, a stop, a broken limit or a failed transfer.
Result<UpdateFetchResponse> UpdateFetcher::get(const UpdateFetchRequest& request) {
  if (state_->stopped) return make_error("the updater has stopped");
  if (!request.url.starts_with("https://")) {
    return make_error("the " + request.what + " URL must use https: " + request.url);
  }
  CurlEasyPtr easy(curl_easy_init());
  if (!easy) return make_error("out of memory");
  Transfer transfer(request, state_->stopped, easy.get());
  std::array<char, CURL_ERROR_SIZE> error{};
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  // The prefix test above sees only the first URL; this keeps redirects on https as well.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for timeouts, which does not work well in a program with
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error.data());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connect_timeout.count()));
  if (request.timeout) {
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
  }
  if (request.accept_encoding) curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  if (!state_->options.user_agent.empty()) {
    curl_easy_setopt(handle, CURLOPT_USERAGENT, state_->options.user_agent.c_str());
  }
  if (!state_->ca_bundle.empty()) {
    // With NOCOPY libcurl reads the bundle in place. It belongs to the State, which has to outlive
    // this handle.
    curl_blob blob{state_->ca_bundle.data(), state_->ca_bundle.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_slist* list = nullptr;
  for (const auto& [name, value] : request.headers) {
    // libcurl takes "Name:" as a request to remove a header; "Name;" is its form for sending one
    // with no value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = curl_slist_append(list, line.c_str());
  }
  // libcurl does not copy the list, so it must stay alive until the transfer is over.
  CurlSlistPtr headers(list);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  // Without this libcurl never calls on_progress, and neither stop nor the stall limit would work.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode result = curl_easy_perform(handle);
  // The flags are read before the libcurl result, which for an abort from a callback only says
  // that writing failed or that a callback stopped it.
  if (transfer.too_large) {
    return make_error("the " + request.what + " is larger than " +
                      std::to_string(request.max_bytes) + " bytes");
  }
  if (transfer.stalled) {
    return make_error("the " + request.what + " download stalled: nothing arrived for " +
                      seconds_text(request.stall_timeout));
  }
  // A stop that arrives as the transfer ends still counts, even if the body is complete.
  if (state_->stopped) return make_error("the updater has stopped");
  if (result != CURLE_OK) {
    const std::string detail = error[0] != '\0' ? std::string(": ") + error.data() : "";
    return make_error("error sending request for url (" + request.url +
                      "): " + curl_easy_strerror(result) + detail);
  }
  UpdateFetchResponse response;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  if (success(response.status)) {
    // An empty 2xx body never reaches on_body, so on_start is called from here instead.
    if (!transfer.started) start(transfer);
    response.body = std::move(transfer.body);
  }
  return response;
}

}  // namespace ostrel::host
