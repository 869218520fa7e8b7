/*
 * Builds the host services for HTTP, opening links, window state, notifications, later launches,
 * deep links and process exit. Each maker fills a TableService with handlers and returns it; work
 * that needs a built application, such as opening the HTTP channel, is put off to `on_initialize`.
 * State shared by initialization and handlers sits in a shared_ptr that the lambdas hold, so it
 * lives as long as they do. The Application is held by reference and must outlive the services.
 */
#include "host_services.hpp"

#include <cstdio>

#include <ostrel/host/deep_link_arguments.hpp>
#include <ostrel/host/http_channel.hpp>
#include <ostrel/host/window_state.hpp>

#include "application.hpp"
#include "development.hpp"
#include "table_service.hpp"

namespace ostrel::host {

using nlohmann::json;

namespace {

// The channel is made when the application has been built: it needs the configuration, and
// loading the cookie jar belongs to start-up.
struct HttpServiceState {
  std::unique_ptr<HttpChannel> channel;
  // The error a page gets while `channel` is null. A failed start replaces it with the actual
  // reason.
  std::string unavailable = "the HTTP channel has not started";

  // The pointer is borrowed: the state keeps ownership, and callers use it only within the call at
  // hand.
  Result<HttpChannel*> get() const {
    if (!channel) return make_error(unavailable);
    return channel.get();
  }
};

void log_http(const std::string& line) { std::fprintf(stderr, "[http] %s\n", line.c_str()); }

void start_http_channel(Application& app, HttpServiceState& state) {
  const auto& config = app.context().config;
  HttpChannelOptions options;
  // Having no cache directory is not fatal: `cookie_file` stays unset, the reason is logged and
  // the channel is still created.
  if (auto cache = cache_dir_for(config.identity.identifier); cache) {
    options.cookie_file = *cache / ".cookies";
  } else {
    log_http("cookies are kept in memory only: " + cache.error().message);
  }
  options.extra_ca_pem = development_service_certificate();
  options.user_agent = config.identity.product_name + "/" + config.identity.version;
  options.log = &log_http;
  auto channel = HttpChannel::create(app.context().permissions.http_scope(), std::move(options));
  // A failed start does not stop the application. The message is stored, and every later HTTP
  // command answers with it through `get`.
  if (!channel) {
    state.unavailable = "the HTTP channel is not available: " + channel.error().message;
    log_http(state.unavailable);
    return;
  }
  state.channel = std::move(*channel);
  // The listeners below live in the application and hold only this raw pointer, so they must not
  // run once the state that owns the channel is gone. The first drops what a window owned when its
  // page goes away; the second lets `resources|close` reach the channel's resources.
  HttpChannel* made = state.channel.get();
  app.on_page_gone([made](std::string_view label) { made->drop_owner(label); });
  app.add_resource_closer(
      [made](std::string_view owner, std::uint64_t rid) { return made->close(owner, rid); });
}

}  // namespace

std::unique_ptr<HostService> make_http_service(Application& app) {
  auto service = std::make_unique<TableService>("http");
  // Initialization and all the handlers share this one state. A `fetch` that arrives before
  // initialization therefore gets an error and does not touch a null channel.
  auto state = std::make_shared<HttpServiceState>();
  service->on_initialize([&app, state] { start_http_channel(app, *state); });
  service->on("fetch", [state](const CommandCall& call) -> Result<json> {
    auto channel = state->get();
    if (!channel) return channel.error();
    if (!call.args.is_object() || !call.args.contains("clientConfig")) {
      return make_error("invalid args `clientConfig`: expected the request");
    }
    // The request is filed under the calling window, and the id returned is what the page passes
    // to the later `fetch_*` commands.
    auto rid = (*channel)->fetch(call.window_label, call.args["clientConfig"]);
    if (!rid) return rid.error();
    return json(*rid);
  });
  using Step = void (HttpChannel::*)(std::string_view, std::uint64_t, Reply);
  // An asynchronous handler returns nothing, so errors too must go through `reply`. Each path uses
  // it once: either an early error answers, or the reply is moved into the channel, which answers
  // later.
  const auto async_step = [state](Step step) {
    return [state, step](const CommandCall& call, Reply reply) {
      auto channel = state->get();
      if (!channel) return reply(channel.error());
      auto rid = rid_arg(call.args);
      if (!rid) return reply(rid.error());
      ((*channel)->*step)(call.window_label, *rid, std::move(reply));
    };
  };
  service->on_async("fetch_send", async_step(&HttpChannel::send));
  service->on_async("fetch_read_body", async_step(&HttpChannel::read_body));
  using Cancel = void (HttpChannel::*)(std::string_view, std::uint64_t);
  // The channel's cancel methods return void, so null tells the page only that the cancel was
  // passed on, not that the id was still in use.
  const auto cancel_step = [state](Cancel cancel) {
    return [state, cancel](const CommandCall& call) -> Result<json> {
      auto channel = state->get();
      if (!channel) return channel.error();
      auto rid = rid_arg(call.args);
      if (!rid) return rid.error();
      ((*channel)->*cancel)(call.window_label, *rid);
      return json(nullptr);
    };
  };
  service->on("fetch_cancel", cancel_step(&HttpChannel::cancel));
  service->on("fetch_cancel_body", cancel_step(&HttpChannel::cancel_body));
  return service;
}

namespace {

// `notify` takes `{options: {title, body}}`; a flat `{title, body}` is read as well.
std::pair<std::string, std::string> notification_text(const json& args) {
  // Both branches are const references to existing JSON, so nothing is copied. An `options` that
  // is not an object is passed over and the outer arguments are read.
  const json& options = args.is_object() && args.contains("options") && args["options"].is_object()
                            ? args["options"]
                            : args;
  // Missing or wrongly typed text becomes an empty string: `{options: {title: "Hi", body: 3}}`
  // gives "Hi" and "".
  const auto text = [&](const char* key) {
    return options.is_object() && options.contains(key) && options[key].is_string()
               ? options[key].get<std::string>()
               : std::string();
  };
  return {text("title"), text("body")};
}

}  // namespace

std::unique_ptr<HostService> make_shell_service(Application& app) {
  auto service = std::make_unique<TableService>("shell");
  service->on("open", [&app](const CommandCall& call) -> Result<json> {
    auto path = string_arg(call.args, "path");
    if (!path) return path.error();
    // The permission check has to come before the open, because the value comes from the page and
    // `open_external` hands it outside the application.
    if (auto allowed = app.context().permissions.check_open_value(*path); !allowed) {
      return allowed.error();
    }
    if (auto opened = app.windows().open_external(*path); !opened) return opened.error();
    return json(nullptr);
  });
  return service;
}

std::unique_ptr<HostService> make_window_state_service(Application& app) {
  auto service = std::make_unique<TableService>("window-state");
  service
      ->on("save_window_state",
           [&app](const CommandCall&) -> Result<json> {
             // A failed save is reported to the page, so null here means that the save succeeded.
             if (auto saved = app.save_window_state(); !saved) return saved.error();
             return json(nullptr);
           })
      .on("restore_state", [](const CommandCall&) -> Result<json> { return json(nullptr); })
      .on("filename", [](const CommandCall&) -> Result<json> {
        return json(std::string(kWindowStateFileName));
      });
  return service;
}

std::unique_ptr<HostService> make_notification_service(Application& app) {
  auto service = std::make_unique<TableService>("notification");
  // The desktop's notification settings are where users silence an application; the host does
  // not ask again on top of them.
  service
      ->on("is_permission_granted", [](const CommandCall&) -> Result<json> { return json(true); })
      .on("request_permission", [](const CommandCall&) -> Result<json> { return json("granted"); })
      .on("permission_state", [](const CommandCall&) -> Result<json> { return json("granted"); })
      .on("notify", [&app](const CommandCall& call) -> Result<json> {
        auto [title, body] = notification_text(call.args);
        // A title that is absent or not a string also arrives here as empty. An empty body is
        // allowed.
        if (title.empty())
          return make_error("invalid args `options`: a notification needs a title");
        app.windows().notify(title, body);
        return json(nullptr);
      });
  return service;
}

namespace {

// The payloads differ: `kSecondLaunchEvent` carries a single link as a string, `kOpenedLinksEvent`
// an array with all links of the launch.
inline constexpr std::string_view kSecondLaunchEvent = "deep-link-received";
inline constexpr std::string_view kOpenedLinksEvent = "deep-link://new-url";

// A later launch brings the running window forward and passes on the links it was given; its
// working directory means nothing to the application.
void take_second_launch(Application& app, const platform::SecondLaunch& launch) {
  if (app.windows().has_window("main")) {
    // Either may fail (the window is on its way out, the desktop refuses focus): the links
    // still go to the pages.
    (void)app.windows().show("main");
    (void)app.windows().focus("main");
  }
  // Two links give two events, in the order of the arguments. A launch without links only brings
  // the window forward.
  for (const auto& link : deep_link_arguments(launch.arguments)) {
    app.events().emit(kSecondLaunchEvent, EventTarget::any(), json(link));
  }
}

}  // namespace

std::unique_ptr<HostService> make_single_instance_service(Application& app,
                                                          platform::SingleInstance* instance) {
  auto service = std::make_unique<TableService>("single-instance");
  // With a null `instance` the service still exists under its name but follows no later launches.
  if (instance) {
    // Windows exist only once the service is initialized; launches that came earlier wait.
    service->on_initialize([&app, instance] {
      instance->on_second_launch(
          [&app](const platform::SecondLaunch& launch) { take_second_launch(app, launch); });
    });
  }
  return service;
}

std::unique_ptr<HostService> make_deep_link_service(
    Application& app, const std::vector<std::string>& launch_arguments) {
  auto service = std::make_unique<TableService>("deep-link");
  // The links of the latest URL-open event; only the launch itself opens links on this desktop
  // (links opened while running arrive as later launches).
  auto current = std::make_shared<std::vector<std::string>>(deep_link_arguments(launch_arguments));
  service->on_initialize([&app, current] {
    if (current->empty()) return;
    // Sent once, when the first page of `main` has begun; a page that has not listened yet
    // misses it, and the page may always ask with `get_current`.
    auto sent = std::make_shared<bool>(false);
    // The flag is shared because the listener is stored as a std::function, whose copies would
    // otherwise each have their own. It is set before the emit, so reloads of `main` do not send
    // the links again.
    app.on_page_gone([&app, current, sent](std::string_view label) {
      if (*sent || label != "main") return;
      *sent = true;
      app.events().emit(kOpenedLinksEvent, EventTarget::any(), json(*current));
    });
  });
  service->on("get_current", [current](const CommandCall&) -> Result<json> {
    // Null, not an empty array, tells the page that the launch brought no links.
    if (current->empty()) return json(nullptr);
    return json(*current);
  });
  return service;
}

std::unique_ptr<HostService> make_process_service(Application& app) {
  auto service = std::make_unique<TableService>("process");
  service
      ->on("exit",
           [&app](const CommandCall& call) -> Result<json> {
             // `{code: 3}` exits with 3; a missing code, or one that is not an integer such as
             // "3", gives 0.
             const int code = call.args.is_object() && call.args.contains("code") &&
                                      call.args["code"].is_number_integer()
                                  ? call.args["code"].get<int>()
                                  : 0;
             app.request_exit(code, false);
             return json(nullptr);
           })
      .on("restart", [&app](const CommandCall&) -> Result<json> {
        // A restart ends the loop with status 0, and the executable starts again only after the
        // loop has ended.
        app.request_exit(0, true);
        return json(nullptr);
      });
  return service;
}

}  // namespace ostrel::host
