/*
 * Runs HTTPS requests in three steps: fetch() checks a configuration and hands out a rid, send()
 * queues the transfer on the least busy worker and later answers with the head and a second rid,
 * and read_body() streams the body under that one. Each worker thread drives its own libcurl multi
 * handle, while State holds the rid table, cookie jar and options they share. A transfer's mutex
 * guards its phase, cancellation and reply, and is never held together with the table's mutex.
 * Cancelling can race with the worker; whichever takes the reply first answers.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <ostrel/host/body_stream.hpp>
#include <ostrel/host/http_channel.hpp>
#include <ostrel/host/http_request.hpp>

#include "ca_bundle.hpp"
#include "cookie_jar.hpp"
#include "curl_handles.hpp"

namespace ostrel::host {
namespace {

using nlohmann::json;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return equals_ignoring_case(header.first, name); });
}

// The body ends with an array holding just the number 1: [1] matches, while [1, 2] or an error
// does not.
bool is_end_frame(const Result<json>& answer) {
  return answer.ok() && answer.value().is_array() && answer.value().size() == 1 &&
         answer.value()[0] == 1;
}

class Worker;

// fetch() leaves a transfer in created, send() moves it to sending, and a delivered head moves it
// to streaming. Failure before that point, or cancelling, makes it done; a body that ends normally
// stays in streaming.
enum class Phase { created, sending, streaming, done };

// Shared by the rid table, the worker's running_ map and queued tasks, so releasing its rids from
// inside a libcurl callback does not destroy it. The callbacks get only a raw pointer, and
// shared_from_this() lets head_complete() register the response from there.
struct Transfer : std::enable_shared_from_this<Transfer> {
  Transfer(HttpChannel::State& channel_state, std::string owner_label, HttpRequestSpec spec)
      : state(channel_state), owner(std::move(owner_label)), request(std::move(spec)) {}

  HttpChannel::State& state;
  const std::string owner;
  BodyStream body;

  // Guarded by mutex.
  std::mutex mutex;
  Phase phase = Phase::created;
  bool cancelled = false;
  Reply send_reply;
  // Null until send() picks a worker; it then stays the same through every redirect.
  Worker* worker = nullptr;

  // Only touched on the worker thread that runs the transfer.
  HttpRequestSpec request;
  std::uint32_t redirects = 0;
  CurlEasyPtr easy;
  CurlSlistPtr header_list;
  long status = 0;
  std::string status_text;
  HeaderList response_headers;
  bool set_cookie = false;
  // Set when a redirect is to be followed: on_body() then discards what arrives, and finished()
  // starts the next hop from it.
  std::optional<HttpRequestSpec> redirect_to;
  bool failed = false;  // already answered with an error from inside a callback
  std::array<char, CURL_ERROR_SIZE> error{};
};

// What a rid stands for. One transfer can have two entries, one for the request and one for its
// response.
struct Resource {
  std::shared_ptr<Transfer> transfer;
  bool response = false;
};

}  // namespace

// The member order matters. Members are destroyed in reverse, so the workers are joined while the
// jar and options still exist, and curl, declared first, keeps the library initialised until every
// handle is gone.
struct HttpChannel::State {
  State(HttpScope http_scope, HttpChannelOptions channel_options)
      : scope(std::move(http_scope)),
        options(std::move(channel_options)),
        jar(options.cookie_file) {}

  void log(const std::string& line) const {
    if (options.log) options.log(line);
  }

  // An unknown rid, a rid of the other kind and another owner's rid all give null, so a caller
  // cannot tell them apart. The owner is const and can be read without the transfer's mutex.
  std::shared_ptr<Transfer> find(std::string_view owner, std::uint64_t rid, bool response) {
    std::lock_guard lock(mutex);
    auto found = resources.find(rid);
    if (found == resources.end() || found->second.response != response ||
        found->second.transfer->owner != owner) {
      return nullptr;
    }
    return found->second.transfer;
  }

  std::uint64_t add(std::shared_ptr<Transfer> transfer, bool response) {
    std::lock_guard lock(mutex);
    // Requests and responses draw from one counter and numbers are not reused, so a late call with
    // an old rid finds nothing.
    const auto rid = next_rid++;
    resources.emplace(rid, Resource{std::move(transfer), response});
    return rid;
  }

  // Removes both the request's and the response's entry; calling it again does nothing.
  void release(const Transfer* transfer) {
    std::lock_guard lock(mutex);
    std::erase_if(resources,
                  [&](const auto& entry) { return entry.second.transfer.get() == transfer; });
  }

  void cancel(const std::shared_ptr<Transfer>& transfer);
  void fail_send(Transfer& transfer, std::string message);
  // At the end of a response's headers; false aborts the transfer.
  bool head_complete(Transfer& transfer);
  Worker& least_busy();

  CurlGlobal curl;
  HttpScope scope;
  HttpChannelOptions options;
  CookieJar jar;
  std::string ca_bundle;  // empty: libcurl's default bundle
  mutable std::mutex mutex;
  std::map<std::uint64_t, Resource> resources;
  std::uint64_t next_rid = 1;
  std::vector<std::unique_ptr<Worker>> workers;
};

namespace {

// One thread driving its transfers through one libcurl multi handle. Everything that touches a
// transfer's easy handle happens on this thread; other threads post tasks.
class Worker {
 public:
  explicit Worker(HttpChannel::State& state) : state_(state), multi_(curl_multi_init()) {
    // Started in the body, when the inbox and the other members it uses are already constructed.
    thread_ = std::thread([this] { run(); });
  }
  ~Worker() {
    post(nullptr);
    thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool ready() const { return multi_ != nullptr; }
  std::size_t load() const { return active_.load(); }

  void start(std::shared_ptr<Transfer> transfer) {
    // Counted before the task is queued, so least_busy() sees waiting transfers too. Each way a
    // transfer can end on a live worker must lower the count exactly once.
    ++active_;
    post([this, transfer = std::move(transfer)]() mutable { begin_hop(transfer); });
  }
  void abort(std::shared_ptr<Transfer> transfer) {
    post([this, transfer = std::move(transfer)] { drop(*transfer); });
  }
  void resume(std::shared_ptr<Transfer> transfer) {
    post([transfer = std::move(transfer)] {
      // The transfer may have finished or been dropped while this task waited, which leaves no
      // handle to resume.
      if (transfer->easy) curl_easy_pause(transfer->easy.get(), CURLPAUSE_CONT);
    });
  }

 private:
  // A null task asks the thread to stop.
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(inbox_mutex_);
      if (task) {
        inbox_.push_back(std::move(task));
      } else {
        stopping_ = true;
      }
    }
    // Wakes the poll in run(); libcurl allows this call from other threads.
    if (multi_) curl_multi_wakeup(multi_.get());
  }

  void run() {
    if (!multi_) return;
    for (;;) {
      std::vector<std::function<void()>> tasks;
      bool stop = false;
      {
        std::lock_guard lock(inbox_mutex_);
        tasks.swap(inbox_);
        stop = stopping_;
      }
      // Tasks taken in the same round as the stop request are discarded without running.
      if (stop) break;
      for (auto& task : tasks) task();
      int still_running = 0;
      curl_multi_perform(multi_.get(), &still_running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Removing the handle in finished() invalidates the message, so its fields are copied
        // first.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        finished(easy, result);
      }
      // Waits at most a second. A wakeup sent after the inbox was emptied is remembered by libcurl
      // and ends this wait at once, so a new task is not left lying.
      curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, transfer] : running_) {
      // A handle has to leave the multi handle before it is cleaned up.
      curl_multi_remove_handle(multi_.get(), easy);
      transfer->easy.reset();
    }
    running_.clear();
  }

  void drop(Transfer& transfer) {
    if (!transfer.easy) return;
    CURL* easy = transfer.easy.get();
    // Only a transfer still in the map is counted as active, so a drop that comes after
    // finished(), or a second drop, does not lower the count again.
    if (running_.erase(easy) > 0) {
      curl_multi_remove_handle(multi_.get(), easy);
      --active_;
    }
    transfer.easy.reset();
    transfer.header_list.reset();
  }

  void begin_hop(const std::shared_ptr<Transfer>& transfer) {
    {
      std::lock_guard lock(transfer->mutex);
      // cancel() may run before this task does. Its abort then finds no handle to drop, so this
      // test is what keeps the cancelled request from being sent.
      if (transfer->cancelled) {
        --active_;
        return;
      }
    }
    CurlEasyPtr easy(curl_easy_init());
    if (!easy) {
      --active_;
      state_.fail_send(*transfer, "out of memory");
      return;
    }
    auto* handle = easy.get();
    const HttpRequestSpec& request = transfer->request;
    // The same transfer serves every hop, so whatever the previous response left is cleared here.
    transfer->status = 0;
    transfer->status_text.clear();
    transfer->response_headers.clear();
    transfer->set_cookie = false;
    transfer->redirect_to.reset();
    transfer->error[0] = '\0';

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // libcurl itself refuses any other scheme, whatever the URL says.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // libcurl must not use signals for its timeouts in a process with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer->error.data());
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // A proxy's own `200 Connection established` is not the response the page asked for.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (request.method == "HEAD") {
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET") {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
      // Setting post fields already makes libcurl send a POST; the custom name only replaces the
      // verb, so a PUT with a body goes out as a post with its method renamed.
      if (request.method != "POST") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
      if (request.body) {
        // With an explicit size libcurl does not look for a terminating zero, so binary bodies are
        // sent whole. The bytes themselves are not copied: request.body must stay unchanged until
        // the easy handle is gone, which is why finished() resets the handle before replacing the
        // request.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body->data());
      } else if (request.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
      }
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
      // libcurl sends a header with an empty value only in its `Name;` form.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      list = curl_slist_append(list, line.c_str());
    }
    // libcurl would otherwise label a body as a form and hold it back for `100 Continue`.
    if (request.body && !has_header(request.headers, "content-type")) {
      list = curl_slist_append(list, "Content-Type:");
    }
    list = curl_slist_append(list, "Expect:");
    // libcurl keeps using this list during the transfer, so the transfer owns it and frees it
    // after the handle.
    transfer->header_list.reset(list);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);
    if (!has_header(request.headers, "user-agent") && !state_.options.user_agent.empty()) {
      curl_easy_setopt(handle, CURLOPT_USERAGENT, state_.options.user_agent.c_str());
    }
    if (request.connect_timeout) {
      curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(request.connect_timeout->count()));
    }
    if (!state_.ca_bundle.empty()) {
      // The handle refers to the bundle without copying it, so the string must not change once
      // workers are running; create() fills it before making the first one.
      curl_blob blob{state_.ca_bundle.data(), state_.ca_bundle.size(), CURL_BLOB_NOCOPY};
      curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
    }
    state_.jar.attach(handle);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Worker::on_header);
    // A raw pointer is enough because running_ holds the transfer for as long as the handle can
    // call back.
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Worker::on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, transfer.get());

    if (curl_multi_add_handle(multi_.get(), handle) != CURLM_OK) {
      --active_;
      state_.fail_send(*transfer, "the request could not be started");
      return;
    }
    // Stored before run() next calls perform, so head_complete() can already read cookies through
    // transfer.easy when the first header arrives.
    transfer->easy = std::move(easy);
    running_.emplace(handle, transfer);
  }

  void finished(CURL* easy, CURLcode result) {
    auto found = running_.find(easy);
    if (found == running_.end()) return;
    // Takes over the map's reference before the entry is erased; it may be the last one.
    std::shared_ptr<Transfer> transfer = std::move(found->second);
    running_.erase(found);
    curl_multi_remove_handle(multi_.get(), easy);
    const std::string detail = transfer->error[0] != '\0' ? transfer->error.data() : "";
    transfer->easy.reset();
    transfer->header_list.reset();

    // fail_send() has already answered from inside a callback, and the error libcurl reports now
    // is only the result of that abort.
    if (transfer->failed) {
      --active_;
      return;
    }
    // A redirect whose body breaks off is not followed. The phase is still sending, so it ends as
    // a failed send below.
    if (transfer->redirect_to && result == CURLE_OK) {
      transfer->request = std::move(*transfer->redirect_to);
      transfer->redirect_to.reset();
      ++transfer->redirects;
      begin_hop(transfer);  // keeps the transfer counted as active
      return;
    }
    --active_;
    Phase phase;
    {
      std::lock_guard lock(transfer->mutex);
      if (transfer->cancelled) return;
      // The phase decides who hears of the end: before streaming it is the caller of send(),
      // afterwards it is the reader of the body.
      phase = transfer->phase;
    }
    const std::string text =
        std::string(curl_easy_strerror(result)) + (detail.empty() ? "" : ": " + detail);
    if (phase != Phase::streaming) {
      state_.fail_send(*transfer,
                       "error sending request for url (" + transfer->request.url + "): " + text);
      return;
    }
    if (result == CURLE_OK) {
      transfer->body.finish();
    } else {
      transfer->body.fail("error reading the response body: " + text);
    }
  }

  // libcurl calls this once for each complete header line, and any return value other than the
  // line's length aborts the transfer.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    const std::string_view raw(data, length);
    const std::string_view line = trim(raw);
    if (raw.starts_with("HTTP/")) {
      // A new status line: an interim response or the next hop starts over.
      transfer.response_headers.clear();
      transfer.set_cookie = false;
      transfer.status_text.clear();
      const auto space = line.find(' ');
      if (space != std::string_view::npos) {
        const std::string_view rest = line.substr(space + 1);
        // For "HTTP/1.1 404 Not Found" the rest is "404 Not Found", which gives status 404 and the
        // text "Not Found". HTTP/2 sends no reason phrase, so there the text stays empty.
        transfer.status = std::strtol(std::string(rest.substr(0, 3)).c_str(), nullptr, 10);
        if (rest.size() > 4) transfer.status_text = std::string(trim(rest.substr(4)));
      }
      return length;
    }
    if (line.empty()) {
      if (transfer.status >= 100 && transfer.status < 200 && transfer.status != 101) {
        return length;  // `100 Continue` and friends: the real head follows
      }
      return transfer.state.head_complete(transfer) ? length : 0;
    }
    if ((raw.front() == ' ' || raw.front() == '\t') && !transfer.response_headers.empty()) {
      // A line that starts with a blank continues the previous header's value and is joined to it
      // with one space.
      transfer.response_headers.back().second += " " + std::string(line);
      return length;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    std::string name(trim(line.substr(0, colon)));
    if (equals_ignoring_case(name, "set-cookie")) transfer.set_cookie = true;
    transfer.response_headers.emplace_back(std::move(name),
                                           std::string(trim(line.substr(colon + 1))));
    return length;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (transfer.redirect_to) return length;  // the body of a redirect is nobody's business
    // After a pause libcurl keeps this block and delivers it again once Worker::resume() has
    // unpaused the handle.
    if (!transfer.body.offer(std::string_view(data, length))) return CURL_WRITEFUNC_PAUSE;
    return length;
  }

  HttpChannel::State& state_;
  CurlMultiPtr multi_;
  std::map<CURL*, std::shared_ptr<Transfer>> running_;
  std::mutex inbox_mutex_;
  std::vector<std::function<void()>> inbox_;
  bool stopping_ = false;
  std::atomic<std::size_t> active_{0};
  std::thread thread_;
};

}  // namespace

// Runs on the worker thread. The reply is taken under the mutex, so a cancel at the same moment
// cannot answer as well, and it is called after the mutex is released, so it may call back into
// the channel.
void HttpChannel::State::fail_send(Transfer& transfer, std::string message) {
  Reply reply;
  {
    std::lock_guard lock(transfer.mutex);
    transfer.phase = Phase::done;
    reply = std::move(transfer.send_reply);
  }
  transfer.failed = true;
  release(&transfer);
  if (reply) reply(make_error(std::move(message)));
}

bool HttpChannel::State::head_complete(Transfer& transfer) {
  // Done for every hop, so cookies set by a redirect are saved as well. A failed save is only
  // logged and the request goes on.
  if (transfer.set_cookie) {
    if (auto saved = jar.save_if_changed(transfer.easy.get()); !saved) {
      log("cookie jar not saved: " + saved.error().message);
    }
  }
  const auto location = std::find_if(
      transfer.response_headers.begin(), transfer.response_headers.end(),
      [](const auto& header) { return equals_ignoring_case(header.first, "location"); });
  if (is_redirect_status(transfer.status) && location != transfer.response_headers.end() &&
      transfer.request.max_redirections > 0) {
    // With a limit of 2, the first two redirects are followed at counts 0 and 1, and a third
    // arrives at count 2 and fails. A limit of 0 never gets here: the redirect itself is handed to
    // the page as the response.
    if (transfer.redirects >= transfer.request.max_redirections) {
      fail_send(transfer, "too many redirects (more than " +
                              std::to_string(transfer.request.max_redirections) + ")");
      return false;
    }
    auto next = follow_redirect(transfer.request, transfer.status, location->second, scope);
    if (!next) {
      fail_send(transfer, next.error().message);
      return false;
    }
    transfer.redirect_to = std::move(*next);
    return true;
  }

  // Registered before the cancelled test on purpose. A cancel that came earlier is seen below and
  // the entry is removed; one that comes later removes it itself. Adding it after the test could
  // leave an entry that nobody releases.
  const std::uint64_t rid = add(transfer.shared_from_this(), true);
  Reply reply;
  bool cancelled = false;
  {
    std::lock_guard lock(transfer.mutex);
    cancelled = transfer.cancelled;
    if (!cancelled) {
      transfer.phase = Phase::streaming;
      reply = std::move(transfer.send_reply);
    }
  }
  if (cancelled) {
    release(&transfer);
    return false;
  }
  json headers = json::array();
  for (const auto& [name, value] : transfer.response_headers) {
    // The jar keeps cookies away from page scripts, HttpOnly ones above all; as in a browser, the
    // page does not see them arrive either.
    if (equals_ignoring_case(name, "set-cookie") || equals_ignoring_case(name, "set-cookie2")) {
      continue;
    }
    headers.push_back({name, value});
  }
  if (reply) {
    // The rid is already in the table, so the page may ask for the body as soon as it gets this
    // answer.
    reply(json{{"status", transfer.status},
               {"statusText", transfer.status_text},
               {"url", transfer.request.url},
               {"headers", std::move(headers)},
               {"rid", rid}});
  }
  return true;
}

// Only the first call acts. The flag is set before the abort is posted, so the worker either drops
// the running handle or refuses to begin the next hop. The body is cancelled as well, for a reader
// that may be waiting on it.
void HttpChannel::State::cancel(const std::shared_ptr<Transfer>& transfer) {
  Reply reply;
  Worker* worker = nullptr;
  {
    std::lock_guard lock(transfer->mutex);
    if (transfer->cancelled) return;
    transfer->cancelled = true;
    transfer->phase = Phase::done;
    reply = std::move(transfer->send_reply);
    worker = transfer->worker;
  }
  transfer->body.cancel(std::string(kRequestCancelled));
  release(transfer.get());
  // A request that was never sent has no worker to tell.
  if (worker) worker->abort(transfer);
  if (reply) reply(make_error(std::string(kRequestCancelled)));
}

Worker& HttpChannel::State::least_busy() {
  // Needs at least one worker, which create() ensures. The loads can change during the comparison;
  // that affects only the balance.
  return **std::min_element(workers.begin(), workers.end(),
                            [](const auto& a, const auto& b) { return a->load() < b->load(); });
}

HttpChannel::HttpChannel(std::unique_ptr<State> state) : state_(std::move(state)) {}

HttpChannel::~HttpChannel() {
  // Workers first: their threads use the rest of the state until they are joined.
  state_->workers.clear();
}

Result<std::unique_ptr<HttpChannel>> HttpChannel::create(HttpScope scope,
                                                         HttpChannelOptions options) {
  auto state = std::make_unique<State>(std::move(scope), std::move(options));
  if (!state->curl.ok()) return make_error("libcurl could not be initialised");
  if (!state->options.extra_ca_pem.empty()) {
    auto bundle = ca_bundle_with(state->options.extra_ca_pem);
    if (!bundle) return bundle.error();
    state->ca_bundle = std::move(*bundle);
  }
  for (const auto& warning : state->jar.load()) state->log(warning);
  // A setting of 0 still gives one worker.
  const std::size_t count = std::max<std::size_t>(1, state->options.workers);
  for (std::size_t i = 0; i < count; ++i) {
    auto worker = std::make_unique<Worker>(*state);
    if (!worker->ready()) return make_error("libcurl could not make a transfer loop");
    state->workers.push_back(std::move(worker));
  }
  return std::unique_ptr<HttpChannel>(new HttpChannel(std::move(state)));
}

Result<std::uint64_t> HttpChannel::fetch(std::string_view owner, const json& client_config) {
  auto request = parse_client_config(client_config, state_->scope);
  if (!request) return request.error();
  auto transfer = std::make_shared<Transfer>(*state_, std::string(owner), std::move(*request));
  return state_->add(std::move(transfer), false);
}

void HttpChannel::send(std::string_view owner, std::uint64_t rid, Reply reply) {
  auto transfer = state_->find(owner, rid, false);
  if (!transfer) {
    reply(make_error("no request with rid " + std::to_string(rid)));
    return;
  }
  Worker& worker = state_->least_busy();
  bool first_send = false;
  {
    std::lock_guard lock(transfer->mutex);
    // Testing and changing the phase under one lock lets only one of two sends for the same rid
    // start the transfer. The other still has its reply, because it is moved only inside the
    // branch.
    first_send = transfer->phase == Phase::created;
    if (first_send) {
      transfer->phase = Phase::sending;
      transfer->send_reply = std::move(reply);
      transfer->worker = &worker;
    }
  }
  if (!first_send) {
    reply(make_error("request " + std::to_string(rid) + " was already sent"));
    return;
  }
  worker.start(std::move(transfer));
}

void HttpChannel::read_body(std::string_view owner, std::uint64_t rid, Reply reply) {
  auto transfer = state_->find(owner, rid, true);
  if (!transfer) {
    reply(make_error("no response body with rid " + std::to_string(rid)));
    return;
  }
  // The reply that ends the body (or fails it) releases the response. A weak reference: the
  // stream keeps this reply while it waits, and the stream lives inside the transfer.
  std::weak_ptr<Transfer> weak = transfer;
  State* state = state_.get();
  const bool resume =
      transfer->body.read([weak, state, reply = std::move(reply)](Result<json> answer) {
        // Released before the reply runs, so the rid is already gone when the page learns that the
        // body has ended or failed.
        if (!answer.ok() || is_end_frame(answer)) {
          if (auto held = weak.lock()) state->release(held.get());
        }
        reply(std::move(answer));
      });
  // True means that the paused transfer should continue. Unpausing touches the easy handle, so it
  // is posted to the worker's thread.
  if (resume) {
    Worker* worker = nullptr;
    {
      std::lock_guard lock(transfer->mutex);
      worker = transfer->worker;
    }
    if (worker) worker->resume(transfer);
  }
}

void HttpChannel::cancel(std::string_view owner, std::uint64_t rid) {
  // The request's rid stays valid after the head has been delivered, so this can also stop a body
  // that is still streaming.
  if (auto transfer = state_->find(owner, rid, false)) state_->cancel(transfer);
}

void HttpChannel::cancel_body(std::string_view owner, std::uint64_t rid) {
  if (auto transfer = state_->find(owner, rid, true)) state_->cancel(transfer);
}

// Closing a response ends the whole transfer. Closing a request ends it only while no head has
// been delivered. False means that the owner has no such rid.
bool HttpChannel::close(std::string_view owner, std::uint64_t rid) {
  if (auto response = state_->find(owner, rid, true)) {
    state_->cancel(response);
    state_->release(response.get());
    return true;
  }
  auto request = state_->find(owner, rid, false);
  if (!request) return false;
  bool answered = false;
  {
    std::lock_guard lock(request->mutex);
    answered = request->phase == Phase::streaming;
  }
  if (answered) {
    // The response carries on under its own rid.
    std::lock_guard lock(state_->mutex);
    state_->resources.erase(rid);
  } else {
    state_->cancel(request);
    state_->release(request.get());
  }
  return true;
}

void HttpChannel::drop_owner(std::string_view owner) {
  // Collected first because cancel() and release() lock the same mutex. A transfer with two rids
  // is listed twice, and its second round changes nothing.
  std::vector<std::shared_ptr<Transfer>> owned;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [rid, resource] : state_->resources) {
      if (resource.transfer->owner == owner) owned.push_back(resource.transfer);
    }
  }
  for (const auto& transfer : owned) {
    state_->cancel(transfer);
    state_->release(transfer.get());
  }
}

std::size_t HttpChannel::resource_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->resources.size();
}

}  // namespace ostrel::host
