/*
 * Answers the commands a page sends about the application, events, windows, webviews and its own
 * resources, by binding command names to lambdas in a TableService per group. A call's JSON
 * arguments are checked for presence and type before they are used, and a mismatch goes back to
 * the page as an error result. Most lambdas hold references to the Application or its window
 * system, so both must outlive the services. Registration itself already reads the context and the
 * window system, whose pointers start as null, so it has to come after both are set.
 */
#include "builtin_services.hpp"

#include <cstdint>
#include <string>

#include "application.hpp"
#include "table_service.hpp"

namespace ostrel::host {
namespace {

using nlohmann::json;

// Window commands act on the window named by `label`, or on the calling window.
std::string target_label(const CommandCall& call) {
  // A `label` that is not a string counts as absent: `{label: 5}` sent from `main` acts on `main`,
  // while `{label: "other"}` acts on `other`.
  if (call.args.is_object() && call.args.contains("label") && call.args["label"].is_string()) {
    return call.args["label"].get<std::string>();
  }
  return call.window_label;
}

// A command that succeeds without a value still owes the page an answer, so success becomes JSON
// null. An error passes through unchanged.
Result<json> done(Result<void> result) {
  if (!result) return result.error();
  return json(nullptr);
}

std::unique_ptr<HostService> app_service(Application& app) {
  auto service = std::make_unique<TableService>("app");
  // The lambdas keep this reference into the context and read it when a command arrives, so the
  // context has to stay alive and in place as long as the service does.
  const auto& identity = app.context().config.identity;
  service
      ->on("version",
           [&identity](const CommandCall&) -> Result<json> { return json(identity.version); })
      .on("name",
          [&identity](const CommandCall&) -> Result<json> { return json(identity.product_name); })
      .on("identifier",
          [&identity](const CommandCall&) -> Result<json> { return json(identity.identifier); })
      .on("framework_version",
          [&identity](const CommandCall&) -> Result<json> { return json(identity.version); })
      .on("bundle_type", [](const CommandCall&) -> Result<json> { return json("deb"); })
      .on("register_listener", [](const CommandCall&) -> Result<json> { return json(nullptr); })
      .on("remove_listener", [](const CommandCall&) -> Result<json> { return json(nullptr); });
  return service;
}

// Listeners are filed under the label of the calling window, which comes from the call and not
// from the arguments, so a page registers callbacks only for its own window.
std::unique_ptr<HostService> event_service(Application& app) {
  auto service = std::make_unique<TableService>("event");
  service
      ->on("listen",
           [&app](const CommandCall& call) -> Result<json> {
             auto event = string_arg(call.args, "event");
             if (!event) return event.error();
             // The handler is a callback id in the page and may be any signed integer. 7 is
             // accepted, while 7.5 or "7" is refused. `contains` is false for arguments that are
             // not an object, so they end here as well.
             if (!call.args.contains("handler") || !call.args["handler"].is_number_integer()) {
               return make_error("invalid args `handler`: expected a callback id");
             }
             // A missing `target` is passed on as JSON null, which `from_json` reads as every
             // window.
             const auto id =
                 app.events().listen(call.window_label, *event,
                                     EventTarget::from_json(call.args.value("target", json())),
                                     call.args["handler"].get<std::int64_t>());
             return json(id);
           })
      .on("unlisten",
          [&app](const CommandCall& call) -> Result<json> {
            auto event = string_arg(call.args, "event");
            if (!event) return event.error();
            // The JSON parser stores integers without a minus sign as unsigned, so the ids given
            // out by `listen`, which start at 1, pass this check and -1 does not.
            if (!call.args.contains("eventId") || !call.args["eventId"].is_number_unsigned()) {
              return make_error("invalid args `eventId`: expected an event id");
            }
            // The hub compares the id with the window and the event name too, so a page cannot
            // remove another window's listener by its id. An id that matches nothing also answers
            // null.
            app.events().unlisten(call.window_label, *event,
                                  call.args["eventId"].get<std::uint64_t>());
            return json(nullptr);
          })
      .on("emit",
          [&app](const CommandCall& call) -> Result<json> {
            auto event = string_arg(call.args, "event");
            if (!event) return event.error();
            // The sender's own window is not left out: it receives the event too if it listens.
            // Without a `payload` the listeners get null.
            app.events().emit(*event, EventTarget::any(), call.args.value("payload", json()));
            return json(nullptr);
          })
      .on("emit_to", [&app](const CommandCall& call) -> Result<json> {
        auto event = string_arg(call.args, "event");
        if (!event) return event.error();
        // Unlike `emit`, this narrows delivery to the window the target names. A target without a
        // usable label falls back to every window, so the call then behaves like `emit`.
        app.events().emit(*event, EventTarget::from_json(call.args.value("target", json())),
                          call.args.value("payload", json()));
        return json(nullptr);
      });
  return service;
}

json size_json(int width, int height) { return {{"width", width}, {"height", height}}; }
json position_json(int x, int y) { return {{"x", x}, {"y", y}}; }

std::unique_ptr<HostService> window_service(Application& app) {
  auto service = std::make_unique<TableService>("window");
  auto& windows = app.windows();
  using Query = std::function<json(const platform::WindowGeometry&)>;
  // Builds a handler that looks up the geometry on every call, so an answer reflects the window at
  // that moment and not at registration. If the lookup fails, its error is returned and `read`
  // does not run.
  auto query = [&windows](Query read) {
    return [&windows, read = std::move(read)](const CommandCall& call) -> Result<json> {
      auto geometry = windows.geometry(target_label(call));
      if (!geometry) return geometry.error();
      return read(*geometry);
    };
  };
  service->on("get_all_windows", [&windows](const CommandCall&) -> Result<json> {
    return json(windows.window_labels());
  });
  service->on("scale_factor", query([](const auto& g) { return json(g.scale_factor); }));
  service->on("inner_position", query([](const auto& g) { return position_json(g.x, g.y); }));
  service->on("outer_position", query([](const auto& g) { return position_json(g.x, g.y); }));
  service->on("inner_size", query([](const auto& g) { return size_json(g.width, g.height); }));
  service->on("outer_size", query([](const auto& g) { return size_json(g.width, g.height); }));
  service->on("is_fullscreen", query([](const auto& g) { return json(g.fullscreen); }));
  service->on("is_minimized", query([](const auto& g) { return json(g.minimized); }));
  service->on("is_maximized", query([](const auto& g) { return json(g.maximized); }));
  service->on("is_focused", query([](const auto& g) { return json(g.focused); }));
  service->on("is_decorated", query([](const auto& g) { return json(g.decorated); }));
  service->on("is_visible", query([](const auto& g) { return json(g.visible); }));
  // Even these fixed answers go through `query`, so a label whose geometry lookup fails gets that
  // error and not `true`.
  for (const char* always_true :
       {"is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_enabled"}) {
    service->on(always_true, query([](const auto&) { return json(true); }));
  }
  service->on("is_always_on_top", query([](const auto&) { return json(false); }));
  service->on("title", [&windows](const CommandCall& call) -> Result<json> {
    auto title = windows.title(target_label(call));
    if (!title) return title.error();
    return json(*title);
  });
  service->on("theme", [](const CommandCall&) -> Result<json> { return json(nullptr); });

  using Action = Result<void> (platform::WindowSystem::*)(std::string_view);
  // Covers the window methods that take nothing but a label. `set_fullscreen` and `set_zoom` need
  // a value as well, so they have handlers of their own.
  auto action = [&windows](Action act) {
    return [&windows, act](const CommandCall& call) -> Result<json> {
      return done((windows.*act)(target_label(call)));
    };
  };
  service->on("show", action(&platform::WindowSystem::show));
  service->on("hide", action(&platform::WindowSystem::hide));
  service->on("close", action(&platform::WindowSystem::close));
  service->on("minimize", action(&platform::WindowSystem::minimize));
  service->on("maximize", action(&platform::WindowSystem::maximize));
  service->on("unmaximize", action(&platform::WindowSystem::unmaximize));
  service->on("start_dragging", action(&platform::WindowSystem::start_dragging));
  // The label is worked out once so that the state read and the change made concern the same
  // window. A window reported as maximized is restored, any other is maximized, and a failed
  // lookup changes nothing.
  auto toggle = [&windows](const CommandCall& call) -> Result<json> {
    const auto label = target_label(call);
    auto geometry = windows.geometry(label);
    if (!geometry) return geometry.error();
    return done(geometry->maximized ? windows.unmaximize(label) : windows.maximize(label));
  };
  service->on("toggle_maximize", toggle);
  service->on("internal_toggle_maximize", toggle);
  service->on("set_fullscreen", [&windows](const CommandCall& call) -> Result<json> {
    // Only a JSON boolean will do: 1 or "true" is refused and not converted, and the window stays
    // as it was.
    if (!call.args.contains("value") || !call.args["value"].is_boolean()) {
      return make_error("invalid args `value`: expected a boolean");
    }
    return done(windows.set_fullscreen(target_label(call), call.args["value"].get<bool>()));
  });
  return service;
}

std::unique_ptr<HostService> webview_service(Application& app) {
  auto service = std::make_unique<TableService>("webview");
  auto& windows = app.windows();
  service->on("get_all_webviews", [&windows](const CommandCall&) -> Result<json> {
    // Window labels double as webview labels, so this list equals that of `get_all_windows`.
    return json(windows.window_labels());
  });
  service->on("set_webview_zoom", [&windows](const CommandCall& call) -> Result<json> {
    // Integers and fractions both pass, and 1 is read as 1.0.
    if (!call.args.contains("value") || !call.args["value"].is_number()) {
      return make_error("invalid args `value`: expected a number");
    }
    return done(windows.set_zoom(target_label(call), call.args["value"].get<double>()));
  });
  service->on("create_webview_window", [&app](const CommandCall& call) -> Result<json> {
    // Only the presence of `options` is checked here; what it contains is left to
    // `open_page_window`, whose error reaches the page through `done`.
    if (!call.args.is_object() || !call.args.contains("options")) {
      return make_error("invalid args `options`: expected the window options");
    }
    return done(app.open_page_window(call.args["options"]));
  });
  return service;
}

std::unique_ptr<HostService> resources_service(Application& app) {
  auto service = std::make_unique<TableService>("resources");
  service->on("close", [&app](const CommandCall& call) -> Result<json> {
    auto rid = rid_arg(call.args);
    if (!rid) return rid.error();
    // The owner is the calling window and the id comes from the page. Resource closers receive
    // both, so an id is looked up in combination with the window that asks.
    return done(app.close_resource(call.window_label, *rid));
  });
  return service;
}

}  // namespace

void register_builtin_services(ServiceRegistry& registry, Application& app) {
  registry.add(app_service(app));
  registry.add(event_service(app));
  registry.add(window_service(app));
  registry.add(webview_service(app));
  registry.add(resources_service(app));
}

}  // namespace ostrel::host
