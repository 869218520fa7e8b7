/*
 * Runs the page's update commands: it looks for a newer release, downloads and verifies its
 * package, and installs it. Command handlers check the arguments on the calling thread, then queue
 * the slow work on a job thread that takes one job at a time. A successful check stores the
 * release under a rid, and the later commands find it again by that rid and the window label that
 * asked. Installing needs a package that an earlier or combined download has verified. A mutex
 * guards the stored releases and the fetcher, because both handlers and jobs reach them.
 */
#include "updater_service.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <ostrel/host/config.hpp>
#include <ostrel/host/minisign.hpp>
#include <ostrel/host/update_check.hpp>
#include <ostrel/host/update_install.hpp>

#include "application.hpp"
#include "development.hpp"
#include "table_service.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// What `app|bundle_type` reports; the first target key names it.
constexpr std::string_view kBundleType = "deb";

// Update ids live far above the HTTP channel's, so `resources|close` can never reach the wrong
// kind of resource.
constexpr std::uint64_t kFirstUpdateRid = 1ull << 40;

// Progress goes to the page in pieces of at least this much (or this often), not one script per
// network read.
constexpr std::size_t kProgressPieceBytes = 1024 * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

void log_updater(const std::string& line) { std::fprintf(stderr, "[updater] %s\n", line.c_str()); }

// The key updates must be signed with. Development builds may take a test key from the
// environment so the desktop tests can sign packages; release builds only ever use the built-in
// key.
std::string updater_pubkey_for_this_run(const Config& config) {
#ifdef OSTREL_DEVELOPMENT
  // An empty variable counts as unset and falls through to the built-in key.
  if (const char* key = std::getenv("OSTREL_UPDATER_PUBKEY"); key && key[0] != '\0') return key;
#endif
  return config.services.updater_pubkey;
}

// Read when the service is made, before anything could replace the file.
fs::path running_executable() {
  std::string path(4096, '\0');
  // readlink adds no terminator, so the returned length is what cuts the buffer down to the real
  // path.
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  // An empty path is not reported here; install() refuses to run when it finds one.
  if (length <= 0) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

bool is_token(std::string_view text) {
  static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  // The cast to unsigned char matters: std::isalnum is undefined for negative values, which bytes
  // above 127 can be where char is signed.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || kSpecials.find(c) != std::string_view::npos;
  });
}

bool is_header_value(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
  // would end before it. A line break in a value could otherwise start another header.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// `headers` as `{name: value}` or `[[name, value], ...]`.
Result<HeaderList> header_args(const json& args) {
  HeaderList headers;
  // Absent or null headers are not an error and give an empty list.
  if (!args.is_object() || !args.contains("headers") || args["headers"].is_null()) return headers;
  const json& given = args["headers"];
  const auto add = [&headers](const json& name, const json& value) -> Result<void> {
    // The type tests come first because get<std::string>() throws on a value that is not a string.
    if (!name.is_string() || !value.is_string() || !is_token(name.get<std::string>()) ||
        !is_header_value(value.get<std::string>())) {
      return make_error("invalid args `headers`: expected header names and values");
    }
    headers.emplace_back(name.get<std::string>(), value.get<std::string>());
    return {};
  };
  if (given.is_object()) {
    for (const auto& [name, value] : given.items()) {
      if (auto added = add(json(name), value); !added) return added.error();
    }
  } else if (given.is_array()) {
    for (const auto& pair : given) {
      // A pair must have exactly two elements, so ["Accept"] fails here before pair[1] is read.
      if (!pair.is_array() || pair.size() != 2) {
        return make_error("invalid args `headers`: expected [name, value] pairs");
      }
      if (auto added = add(pair[0], pair[1]); !added) return added.error();
    }
  } else {
    return make_error("invalid args `headers`: expected an object or a list of pairs");
  }
  return headers;
}

// `timeout`, in milliseconds, for the whole request.
Result<std::optional<std::chrono::milliseconds>> timeout_arg(const json& args) {
  if (!args.is_object() || !args.contains("timeout") || args["timeout"].is_null()) {
    // An empty optional is a success meaning that the page set no timeout, unlike the error below.
    return std::optional<std::chrono::milliseconds>();
  }
  const json& given = args["timeout"];
  if (!given.is_number() || given.get<double>() <= 0) {
    return make_error("invalid args `timeout`: expected a positive number of milliseconds");
  }
  // The fraction is cut off, so 1500.7 becomes 1500 ms.
  return std::optional(std::chrono::milliseconds(static_cast<std::int64_t>(given.get<double>())));
}

// The page's channel (`onEvent`, sent as "__CHANNEL__:{id}"), if it gave one.
std::optional<std::int64_t> channel_arg(const json& args) {
  // A missing or malformed channel is not an error: the command still runs, and its events go
  // nowhere.
  if (!args.is_object() || !args.contains("onEvent") || !args["onEvent"].is_string()) {
    return std::nullopt;
  }
  const std::string text = args["onEvent"].get<std::string>();
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  try {
    std::size_t used = 0;
    const std::string digits = text.substr(kChannelPrefix.size());
    const long long id = std::stoll(digits, &used);
    // stoll stops at the first character that is not a digit, so "12x" gives 12 with one character
    // left over. Comparing the used length rejects it.
    if (used != digits.size()) return std::nullopt;
    return id;
  } catch (...) {
    // stoll throws when there are no digits or the number does not fit.
    return std::nullopt;
  }
}

// Frames `{index, message}` in order to one window's page, then the end marker `{index, end}`.
class PageChannel {
 public:
  PageChannel(Application& app, std::string label, std::optional<std::int64_t> id)
      : app_(app), label_(std::move(label)), id_(id) {}

  // Events and the end marker share one counter. A download that sends Started, one Progress and
  // Finished uses indexes 0, 1 and 2, and the end marker gets 3.
  void send(const json& message) { deliver({{"index", next_++}, {"message", message}}); }
  void close() { deliver({{"index", next_++}, {"end", true}}); }

 private:
  void deliver(const json& frame) {
    if (!id_) return;
    // The guard makes the script evaluate to false, rather than throw, in a page without the IPC
    // object.
    const std::string script = "window.__OSTREL_IPC__?window.__OSTREL_IPC__.runCallback(" +
                               std::to_string(*id_) + "," + frame.dump() + "):false";
    // The posted function captures the application pointer and copies of the label and script, not
    // `this`, because the channel may be gone by the time it runs.
    Application* app = &app_;
    app_.windows().post(
        [app, label = label_, script] { app->windows().run_script(label, script); });
  }

  Application& app_;
  std::string label_;
  std::optional<std::int64_t> id_;
  std::uint64_t next_ = 0;
};

// Coalesces the network's small reads into `Progress` events.
class ProgressPieces {
 public:
  explicit ProgressPieces(PageChannel& channel) : channel_(channel) {}
  void add(std::size_t bytes) {
    pending_ += bytes;
    // With reads of 600 KiB and then 500 KiB inside 250 ms, the first waits and the second brings
    // the total to 1100 KiB, which goes out as one event. Time is checked only when bytes arrive,
    // so a stalled transfer sends nothing.
    if (pending_ >= kProgressPieceBytes || Clock::now() - last_ >= kProgressInterval) flush();
  }
  // Must also be called once after the last read, or a remainder below both thresholds would go
  // unreported.
  void flush() {
    if (pending_ == 0) return;
    channel_.send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
    last_ = Clock::now();
  }

 private:
  PageChannel& channel_;
  std::size_t pending_ = 0;
  Clock::time_point last_ = Clock::now();
};

// Runs jobs one at a time on its own thread; jobs still queued when it goes are dropped.
class JobThread {
 public:
  // The thread starts during construction, so thread_ is declared last: the mutex, condition and
  // queue that run() uses must exist first.
  JobThread() : thread_([this] { run(); }) {}
  ~JobThread() {
    {
      // Setting the flag under the lock keeps the worker from missing the wake-up between testing
      // its condition and going to sleep.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // Waits for the job in progress, so whoever destroys this must first make a long job end.
    thread_.join();
  }
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Tested before the queue is read, which is what drops the jobs still waiting.
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs without the lock, so post() does not have to wait for a running job to finish.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

// A release a check found, known to the page by its rid.
struct Update {
  std::string owner;  // the window label whose page asked
  UpdateFound found;
  std::optional<std::string> package;  // the verified bytes, once downloaded
  // Kept apart from `package`, which is emptied after installing, so a repeated install gets its
  // own message.
  bool installed = false;
};

// Owns the releases, the fetcher and the job thread. Jobs hold a plain pointer to it, which stays
// valid because the destructor joins the thread before the other members go.
class Updater {
 public:
  explicit Updater(Application& app) : app_(app), executable_(running_executable()) {}
  ~Updater() {
    // A download in progress ends now, so the job thread can be joined.
    std::lock_guard lock(mutex_);
    // The lock is released when this body ends, before the members are destroyed, so a job waiting
    // for the mutex can still finish and be joined. The fetcher is null if no job has needed it
    // yet.
    if (fetcher_) fetcher_->stop();
  }
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  void post(std::function<void()> job) { jobs_.post(std::move(job)); }

  // Called on the handler's thread, so bad arguments are answered without waiting behind queued
  // jobs.
  Result<UpdateCheckRequest> check_request(const json& args) const {
    const Config& config = app_.context().config;
    UpdateCheckRequest request;
    request.endpoints = config.services.updater_endpoints;
    request.current_version = config.identity.version;
    request.target = running_update_target(std::string(kBundleType));
    auto headers = header_args(args);
    if (!headers) return headers.error();
    request.headers = std::move(*headers);
    auto timeout = timeout_arg(args);
    if (!timeout) return timeout.error();
    request.timeout = *timeout;
    // A target that is empty or not a string is ignored, leaving target_key at its default.
    if (args.is_object() && args.contains("target") && args["target"].is_string() &&
        !args["target"].get<std::string>().empty()) {
      request.target_key = args["target"].get<std::string>();
    }
    // `proxy` is not taken (requests go where the system sends them) and neither is
    // `allowDowngrades`: a release at or below the running version is never installed.
    return request;
  }

  // On the job thread.
  Result<json> check(const UpdateCheckRequest& request, const std::string& owner) {
    auto fetcher = this->fetcher();
    if (!fetcher) return fetcher.error();
    auto found = check_for_update(request, **fetcher, &log_updater);
    if (!found) {
      log_updater("update check failed: " + found.error().message);
      return found.error();
    }
    // No newer release answers null, and no rid is used up.
    if (!*found) return json(nullptr);
    UpdateFound& release = **found;
    log_updater("version " + release.manifest.version.text() + " is available (running " +
                release.current_version + ")");
    // The answer must be built before `found` is moved into the record below, since `release`
    // refers to that same object.
    json answer = {{"currentVersion", release.current_version},
                   {"version", release.manifest.version.text()},
                   {"date", release.manifest.pub_date ? json(*release.manifest.pub_date) : json()},
                   {"body", release.manifest.notes ? json(*release.manifest.notes) : json()},
                   {"rawJson", release.manifest.raw}};
    auto update = std::make_shared<Update>();
    update->owner = owner;
    update->found = std::move(release);
    // Locked only after the network work, so find() and close() are not held up during a check.
    std::lock_guard lock(mutex_);
    const std::uint64_t rid = next_rid_++;
    updates_.emplace(rid, std::move(update));
    answer["rid"] = rid;
    return answer;
  }

  std::shared_ptr<Update> find(std::string_view owner, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    const auto found = updates_.find(rid);
    // Another window's rid gives the same result as an unknown one, so a page cannot use or detect
    // releases it did not ask for.
    if (found == updates_.end() || found->second->owner != owner) return nullptr;
    // The shared pointer keeps the record alive for a job even if the page closes the rid
    // meanwhile.
    return found->second;
  }

  bool close(std::string_view owner, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    const auto found = updates_.find(rid);
    // False tells the caller that this rid was not closed here.
    if (found == updates_.end() || found->second->owner != owner) return false;
    updates_.erase(found);
    return true;
  }

  void drop_owner(std::string_view owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(updates_, [owner](const auto& entry) { return entry.second->owner == owner; });
  }

  // On the job thread: the package, held in memory and verified.
  Result<void> download(Update& update, PageChannel& channel) {
    auto fetcher = this->fetcher();
    if (!fetcher) return fetcher.error();
    // An earlier package is dropped first, so a failed repeat download leaves nothing to install.
    update.package.reset();
    ProgressPieces pieces(channel);
    // These callbacks refer to local objects, so they must not be used after this method returns.
    // Without a known length, Started carries an empty data object.
    PackageProgress progress{[&channel](std::optional<std::uint64_t> length) {
                               json data = json::object();
                               if (length) data["contentLength"] = *length;
                               channel.send({{"event", "Started"}, {"data", data}});
                             },
                             [&pieces](std::size_t piece) { pieces.add(piece); },
                             [&channel, &pieces] {
                               // The remainder goes out before Finished, so the page has the full
                               // byte count by then.
                               pieces.flush();
                               channel.send({{"event", "Finished"}});
                             }};
    auto bytes = download_package({update.found.package.url}, **fetcher, progress);
    if (!bytes) {
      log_updater("download failed: " + bytes.error().message);
      return bytes.error();
    }
    log_updater("downloaded " + std::to_string(bytes->size()) + " bytes of version " +
                update.found.manifest.version.text());
    // Finished covers the transfer alone; a bad signature reaches the page through the command's
    // reply.
    if (auto verified = verify_minisign(pubkey(), update.found.package.signature, *bytes);
        !verified) {
      std::string message = verified.error().message;
      if (pubkey() == kUpdaterPubkeyPlaceholder) {
        message += " (this build carries the placeholder update key, so it cannot install updates)";
      }
      log_updater(message);
      return make_error(std::move(message));
    }
    // The bytes are stored only after the signature check has passed, and install() relies on
    // that.
    update.package = std::move(*bytes);
    return {};
  }

  // On the job thread.
  Result<void> install(Update& update) {
    if (update.installed) {
      return make_error("this update is installed already; restart the application to use it");
    }
    if (!update.package) return make_error("the update has not been downloaded");
    // The executable's location decides which folder is replaced, so nothing can be installed
    // without it.
    if (executable_.empty()) return make_error("the running application's folder cannot be found");
    InstallOptions options;
    if (const char* home = std::getenv("HOME")) options.home = home;
    options.log = &log_updater;
    if (auto installed = install_update_package(*update.package, executable_, options);
        !installed) {
      log_updater("install failed: " + installed.error().message);
      return installed.error();
    }
    update.installed = true;
    // Frees the package, which is held whole in memory and is no longer needed.
    update.package.reset();
    log_updater("version " + update.found.manifest.version.text() + " installed in " +
                executable_.parent_path().string());
    return {};
  }

  Application& app() { return app_; }

 private:
  const std::string& pubkey() {
    // Looked up on first use and then kept. No lock is needed while only jobs call it.
    if (pubkey_.empty()) pubkey_ = updater_pubkey_for_this_run(app_.context().config);
    return pubkey_;
  }

  Result<UpdateFetcher*> fetcher() {
    // The destructor reads fetcher_ from another thread, so creating it needs the lock.
    std::lock_guard lock(mutex_);
    if (!fetcher_) {
      const auto& identity = app_.context().config.identity;
      auto made = UpdateFetcher::create({development_service_certificate(),
                                         identity.product_name + "-Updater/" + identity.version});
      // A failure is not remembered, so the next job tries again.
      if (!made) return made.error();
      fetcher_ = std::move(*made);
    }
    // The pointer can be used after unlocking because a fetcher, once made, is not replaced until
    // the Updater goes.
    return fetcher_.get();
  }

  Application& app_;
  const fs::path executable_;
  std::string pubkey_;  // only touched on the job thread
  std::mutex mutex_;
  std::unique_ptr<UpdateFetcher> fetcher_;
  std::map<std::uint64_t, std::shared_ptr<Update>> updates_;
  // Counts up and is never wound back, so a closed rid is not given to a later release.
  std::uint64_t next_rid_ = kFirstUpdateRid;
  // Last, so it is joined before anything a job uses goes away.
  JobThread jobs_;
};

// `download`, `install` and `download_and_install` share their shape: find the update, then run
// the steps on the job thread and answer null or the error.
TableService::AsyncHandler update_job(const std::shared_ptr<Updater>& updater, bool download,
                                      bool install) {
  // Holds a weak reference, so these handlers do not extend the Updater's life.
  std::weak_ptr<Updater> weak = updater;
  return [weak, download, install](const CommandCall& call, Reply reply) {
    auto held = weak.lock();
    if (!held) return reply(make_error("the updater has stopped"));
    auto rid = rid_arg(call.args);
    if (!rid) return reply(rid.error());
    auto update = held->find(call.window_label, *rid);
    if (!update) return reply(make_error("no update with rid " + std::to_string(*rid)));
    // The job gets a plain pointer on purpose. If it held the last shared one, the Updater would
    // be destroyed on its own job thread, which would then try to join itself.
    Updater* running = held.get();
    // An install on its own reports no progress, so any channel it was given is ignored.
    auto channel = std::make_shared<PageChannel>(held->app(), call.window_label,
                                                 download ? channel_arg(call.args) : std::nullopt);
    running->post([running, update, channel, download, install, reply = std::move(reply)] {
      // Starts out as success, so a plain install passes the test below, while a failed download
      // skips the install.
      Result<void> done;
      if (download) done = running->download(*update, *channel);
      if (done && install) done = running->install(*update);
      // The end marker is sent after a failed download too, so the page's channel is closed either
      // way, and before the reply.
      if (download) channel->close();
      if (!done) return reply(done.error());
      reply(json(nullptr));
    });
  };
}

}  // namespace

std::unique_ptr<HostService> make_updater_service(Application& app) {
  auto service = std::make_unique<TableService>("updater");
  auto updater = std::make_shared<Updater>(app);
  std::weak_ptr<Updater> weak = updater;
  service->on_initialize([&app, weak] {
    // The application keeps these callbacks, so they hold weak references and do nothing once the
    // updater has gone.
    app.on_page_gone([weak](std::string_view label) {
      if (auto held = weak.lock()) held->drop_owner(label);
    });
    app.add_resource_closer([weak](std::string_view owner, std::uint64_t rid) {
      auto held = weak.lock();
      return held && held->close(owner, rid);
    });
  });
  // This handler's capture is the one lasting strong reference, so the Updater lives as long as
  // the service's command table. Making it weak would end the Updater as soon as this function
  // returns.
  service->on_async("check", [updater](const CommandCall& call, Reply reply) {
    auto request = updater->check_request(call.args);
    if (!request) return reply(request.error());
    Updater* running = updater.get();
    // The request, label and reply are moved or copied into the job, because `call` is a reference
    // that may not outlast the handler.
    running->post([running, request = std::move(*request), owner = call.window_label,
                   reply = std::move(reply)] { reply(running->check(request, owner)); });
  });
  service->on_async("download", update_job(updater, true, false));
  service->on_async("install", update_job(updater, false, true));
  service->on_async("download_and_install", update_job(updater, true, true));
  return service;
}

}  // namespace ostrel::host
