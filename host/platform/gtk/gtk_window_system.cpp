// GTK 3 + WebKitGTK 4.1 backend of the window system.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "bridge/bridge_scripts.hpp"
#include "gtk/desktop_notifier.hpp"
#include "gtk/gobject_ptr.hpp"
#include "window_system.hpp"

namespace ostrel::host::platform {
namespace {

// Drops one reference to a script message reply. WebKit's reply is a boxed, reference-counted type
// and not a GObject, so GObjectPtr cannot hold it and it needs a deleter of its own.
struct ScriptReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    if (reply) webkit_script_message_reply_unref(reply);
  }
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

// A user script is also a boxed type with its own unref. The content manager takes its own
// reference when a script is added, so install_bridge can let its handles go at the end of its
// scope.
struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const {
    if (script) webkit_user_script_unref(script);
  }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

// Covers the header set until on_scheme_request hands it to the response with release(); after
// that the response owns it and this deleter no longer runs for it.
struct SoupHeadersUnref {
  void operator()(SoupMessageHeaders* headers) const {
    if (headers) soup_message_headers_unref(headers);
  }
};
using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref>;

class GtkWindowSystem;

// The record of one window, and the data pointer of its signal handlers. It lives on the heap
// behind a unique_ptr because GTK and WebKit keep its raw address, so it must not move or be freed
// while those handlers can still fire.
struct HostWindow {
  GtkWindowSystem* owner = nullptr;
  std::string label;
  // Set to null by on_destroy. The record stays in the map for a short while after that, and a
  // null here is how the rest of the class tells a dead window from a live one.
  GtkWindow* window = nullptr;  // owned by GTK as a toplevel
  // Owned by the window that contains it, so it dies with the window and is cleared together with
  // it.
  WebKitWebView* view = nullptr;
  // Holds a reference of its own, so the manager and its message handler last as long as this
  // record and not merely as long as the view.
  GObjectPtr<WebKitUserContentManager> content;
  // These four flags are copies of the last window-state event. They start as false and are not
  // changed by minimize() or maximize() themselves, only once the window system reports the new
  // state.
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool focused = false;
};

std::string scheme_of(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (auto& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  return scheme;
}

// Runs on the GTK main thread: WebKit and GTK signals arrive in the static handlers, which recover
// their object from the data pointer and pass the event to events_. Calls from the host go the
// other way, by label through find(). Work from elsewhere should enter through post().
class GtkWindowSystem final : public WindowSystem {
 public:
  // notifier_ is built from setup_ and not from the parameter, which has been moved from by then.
  // This relies on setup_ being declared before notifier_.
  GtkWindowSystem(PlatformSetup setup, WindowSystemEvents& events)
      : setup_(std::move(setup)), events_(events), notifier_(setup_.application_name) {}

  // The signal sources go first because they hold a pointer to this object. Each live window then
  // has its handlers disconnected before it is destroyed; otherwise on_destroy would run, report
  // the window to events_ and post an erase that refers to an object being torn down.
  ~GtkWindowSystem() override {
    for (auto source : signal_sources_) g_source_remove(source);
    for (auto& [label, host] : windows_) {
      if (!host->window) continue;
      g_signal_handlers_disconnect_by_data(host->window, host.get());
      gtk_widget_destroy(GTK_WIDGET(host->window));
    }
  }

  // Must succeed before any window is created: GTK needs its display connection first, and the
  // views need a context on which the private scheme is already registered. On failure nothing has
  // been set up beyond the attempt to open the display.
  Result<void> init() {
    if (!gtk_init_check(nullptr, nullptr)) {
      return make_error(
          "No display is available: Ostrel needs a graphical session (is DISPLAY set?)");
    }
    // g_build_filename returns newly allocated text, which the property setters copy, so both
    // paths can be freed when this method returns.
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), "com.ostrel.app", nullptr));
    GCharPtr cache_dir(
        g_build_filename(g_get_user_cache_dir(), "com.ostrel.app", "webview", nullptr));
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
    // The context keeps its own reference to the data manager, so the local one may be dropped.
    // This context is shared by the views of all windows, and with it their cookies and storage.
    context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_register_uri_scheme(context_.get(), setup_.private_scheme.c_str(),
                                           &GtkWindowSystem::on_scheme_request, this, nullptr);
    auto* security = webkit_web_context_get_security_manager(context_.get());
    // Secure makes pages of the scheme count as a secure context, as https pages do, which several
    // web APIs demand. CORS-enabled lets requests to the scheme take part in cross-origin checks
    // and not be refused for their scheme alone.
    webkit_security_manager_register_uri_scheme_as_secure(security, setup_.private_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                setup_.private_scheme.c_str());
    // Pages of the application may show notifications from the start, without asking.
    g_signal_connect(context_.get(), "initialize-notification-permissions",
                     G_CALLBACK(&GtkWindowSystem::on_initialize_notification_permissions), this);
    // Logging out or stopping the process ends it the same way as quitting, state written.
    for (int signal_number : {SIGTERM, SIGINT}) {
      // g_unix_signal_add runs the callback from the main loop and not inside the signal handler,
      // so on_signal may call ordinary code. The ids are kept for the destructor.
      signal_sources_.push_back(
          g_unix_signal_add(signal_number, &GtkWindowSystem::on_signal, this));
    }
    return {};
  }

  // Builds the window completely before it enters windows_, so lookups by label do not find it
  // until the last step. The bridge is installed and the handlers are connected before the page is
  // loaded, so the first document already gets both.
  Result<void> create_window(const WindowSpec& spec) override {
    // This also refuses a label whose window was just destroyed but whose record has not been
    // erased yet; the label becomes free once the task posted by on_destroy has run.
    if (windows_.contains(spec.label)) {
      return make_error("a window with the label " + spec.label + " already exists");
    }
    auto host = std::make_unique<HostWindow>();
    host->owner = this;
    host->label = spec.label;
    host->content.reset(webkit_user_content_manager_new());
    install_bridge(*host);

    // The context and the content manager can be given only at construction, which is why the view
    // is made with g_object_new and both properties at once.
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                     "user-content-manager", host->content.get(), nullptr));
    host->view = view;
    auto* settings = webkit_web_view_get_settings(view);
    // Page console output reaches the terminal in development only.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, setup_.development);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    host->window = window;
    gtk_window_set_title(window, spec.title.c_str());
    gtk_window_set_resizable(window, spec.resizable);
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    // The container takes over the view's floating reference, so the window now owns the view and
    // destroying the window destroys both.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    bool decorated = spec.decorated;
    bool visible = spec.visible;
    bool maximized = spec.maximized;
    bool fullscreen = spec.fullscreen;
    int width = spec.width;
    int height = spec.height;
    // A saved position wins over centring. A restored state without a position still allows the
    // window to be centred.
    if (spec.center && !(spec.restore && spec.restore->position)) {
      gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    // Saved state replaces the values of the spec, except that a width or height of zero or less
    // keeps the size from the spec.
    if (spec.restore) {
      const auto& restored = *spec.restore;
      const int scale = primary_scale();
      decorated = restored.decorated;
      visible = restored.visible;
      maximized = restored.maximized;
      fullscreen = restored.fullscreen;
      if (restored.width > 0 && restored.height > 0) {
        // measure() reports sizes multiplied by the scale, while GTK takes them unscaled, so the
        // saved size is divided again: 2560 by 1600 at scale 2 becomes 1280 by 800. The primary
        // monitor's scale is used because the window is not on a monitor yet.
        width = restored.width / scale;
        height = restored.height / scale;
      }
      if (restored.position) gtk_window_move(window, restored.position->x, restored.position->y);
    }
    gtk_window_set_decorated(window, decorated);
    // The default size is set even for a maximized or fullscreen window, as it is the size the
    // window returns to when it leaves that state.
    gtk_window_set_default_size(window, width, height);
    if (maximized) gtk_window_maximize(window);
    if (fullscreen) gtk_window_fullscreen(window);

    // The handlers get the raw record pointer. Moving the unique_ptr into the map below does not
    // move the record, so the pointer remains valid.
    g_signal_connect(window, "configure-event", G_CALLBACK(&GtkWindowSystem::on_configure),
                     host.get());
    g_signal_connect(window, "window-state-event", G_CALLBACK(&GtkWindowSystem::on_window_state),
                     host.get());
    g_signal_connect(window, "delete-event", G_CALLBACK(&GtkWindowSystem::on_delete), host.get());
    g_signal_connect(window, "destroy", G_CALLBACK(&GtkWindowSystem::on_destroy), host.get());
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkWindowSystem::on_decide_policy),
                     host.get());
    g_signal_connect(view, "create", G_CALLBACK(&GtkWindowSystem::on_create), host.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(&GtkWindowSystem::on_load_changed),
                     host.get());
    g_signal_connect(view, "permission-request",
                     G_CALLBACK(&GtkWindowSystem::on_permission_request), host.get());
    g_signal_connect(view, "show-notification", G_CALLBACK(&GtkWindowSystem::on_show_notification),
                     host.get());
    if (!spec.accept_file_drops) {
      // Drops reach the page as ordinary drag events; the host itself takes no files.
      gtk_drag_dest_unset(GTK_WIDGET(window));
    }

    webkit_web_view_load_uri(view, spec.url.c_str());
    gtk_widget_show(GTK_WIDGET(view));
    if (visible) {
      gtk_widget_show(GTK_WIDGET(window));
      if (spec.focused) gtk_window_present(window);
    } else {
      // A hidden window is still realized, so it has its native window and a later show() only has
      // to map it.
      gtk_widget_realize(GTK_WIDGET(window));
    }
    windows_.emplace(spec.label, std::move(host));
    return {};
  }

  bool has_window(std::string_view label) const override { return find(label) != nullptr; }

  // Skips records whose window is gone but which still wait to be erased, so the list agrees with
  // has_window().
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> labels;
    for (const auto& [label, host] : windows_) {
      if (host->window) labels.push_back(label);
    }
    return labels;
  }

  Result<WindowGeometry> geometry(std::string_view label) const override {
    const auto* host = find(label);
    if (!host) return no_window(label);
    return measure(*host);
  }

  Result<std::string> title(std::string_view label) const override {
    const auto* host = find(label);
    if (!host) return no_window(label);
    // GTK returns null for a window that never had a title, and building a string from null is not
    // allowed.
    const char* text = gtk_window_get_title(host->window);
    return std::string(text ? text : "");
  }

  Result<void> show(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_widget_show(GTK_WIDGET(host.window)); });
  }
  Result<void> hide(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_widget_hide(GTK_WIDGET(host.window)); });
  }
  Result<void> focus(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_window_present(host.window); });
  }
  Result<void> minimize(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_window_iconify(host.window); });
  }
  // Like the other state changes, this is a request to the window manager. Success means the
  // window was found and asked; the real change arrives later through on_window_state.
  Result<void> maximize(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_window_maximize(host.window); });
  }
  Result<void> unmaximize(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_window_unmaximize(host.window); });
  }
  Result<void> set_fullscreen(std::string_view label, bool fullscreen) override {
    return with_window(label, [fullscreen](HostWindow& host) {
      if (fullscreen) {
        gtk_window_fullscreen(host.window);
      } else {
        gtk_window_unfullscreen(host.window);
      }
    });
  }
  // Takes the same path as the user's close button: GTK emits delete-event and on_delete may keep
  // the window open. destroy() skips that question.
  Result<void> close(std::string_view label) override {
    return with_window(label, [](HostWindow& host) { gtk_window_close(host.window); });
  }
  // Emits the destroy signal before it returns, so on_destroy has already cleared the pointers and
  // the label no longer resolves when the caller continues.
  Result<void> destroy(std::string_view label) override {
    return with_window(label,
                       [](HostWindow& host) { gtk_widget_destroy(GTK_WIDGET(host.window)); });
  }
  Result<void> start_dragging(std::string_view label) override {
    return with_window(label, [](HostWindow& host) {
      auto* display = gdk_display_get_default();
      auto* seat = gdk_display_get_default_seat(display);
      auto* pointer = gdk_seat_get_pointer(seat);
      int x = 0;
      int y = 0;
      // The drag begins at the pointer's present place in root coordinates, because the call comes
      // from a script and there is no GTK button event to take them from. The 1 passed below is
      // the left button, whose release ends the move.
      gdk_device_get_position(pointer, nullptr, &x, &y);
      gtk_window_begin_move_drag(host.window, 1, x, y, GDK_CURRENT_TIME);
    });
  }
  Result<void> set_zoom(std::string_view label, double zoom) override {
    // Written as a negated comparison so that NaN is refused too: NaN > 0.0 is false, whereas a
    // test for zoom <= 0.0 would let it pass.
    if (!(zoom > 0.0)) return make_error("zoom must be a positive number");
    return with_window(
        label, [zoom](HostWindow& host) { webkit_web_view_set_zoom_level(host.view, zoom); });
  }

  std::vector<Rect> monitors() const override {
    std::vector<Rect> rects;
    auto* display = gdk_display_get_default();
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      GdkRectangle area{};
      auto* monitor = gdk_display_get_monitor(display, i);
      gdk_monitor_get_geometry(monitor, &area);
      const int scale = gdk_monitor_get_scale_factor(monitor);
      // GDK gives the area in scaled units, so every value is multiplied: 1920 by 1080 at scale 2
      // is reported as 3840 by 2160.
      rects.push_back({area.x * scale, area.y * scale, area.width * scale, area.height * scale});
    }
    return rects;
  }

  // Fire and forget: without a callback neither the result nor a script error is reported, and a
  // missing window is ignored. Use evaluate() when the outcome matters. The -1 means the script
  // text is null-terminated.
  void run_script(std::string_view label, const std::string& script) override {
    auto* host = find(label);
    if (!host || !host->view) return;
    webkit_web_view_evaluate_javascript(host->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  // Reports through done in either case, but at different times: for a missing window done is
  // called before this method returns, otherwise later from the main loop. Callers must cope with
  // both.
  void evaluate(std::string_view label, const std::string& script,
                std::function<void(Result<std::string>)> done) override {
    auto* host = find(label);
    if (!host || !host->view) {
      done(no_window(label));
      return;
    }
    // The C callback carries one pointer, so the function is moved to the heap. on_evaluated takes
    // ownership of it and frees it after the call.
    auto* boxed = new std::function<void(Result<std::string>)>(std::move(done));
    webkit_web_view_evaluate_javascript(host->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        &GtkWindowSystem::on_evaluated, boxed);
  }

  void notify(const std::string& title, const std::string& body) override {
    notifier_.show(title, body);
  }

  Result<void> open_external(const std::string& url) override {
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
      // GLib sets the error only on failure, so it is wrapped here and freed once its text has
      // been copied into the message.
      GErrorPtr error(raw);
      return make_error(std::string("could not open ") + url + ": " +
                        (error ? error->message : "unknown error"));
    }
    return {};
  }

  // Queues the task for the main loop, so it runs after the current handler has returned. GLib
  // allows sources to be added from other threads, which makes this the way onto the GTK thread.
  // The priority is above that of ordinary idle work, so tasks do not wait behind redraws.
  void post(std::function<void()> task) override {
    auto* boxed = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          // Ends the source after one run; GLib then calls the destroy function passed with it,
          // which deletes the task. It does so as well if the source is removed before it ever
          // ran.
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // Same ownership as post(), with a minimum wait: the task runs once, no earlier than the delay,
  // and later if the main loop is busy.
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    auto* boxed = new std::function<void()>(std::move(task));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void run() override { gtk_main(); }

  // gtk_main_quit() is meaningful only inside a running loop, so a call before run() or after it
  // has ended does nothing.
  void quit() override {
    if (gtk_main_level() > 0) gtk_main_quit();
  }

 private:
  static Error no_window(std::string_view label) {
    return make_error("window not found: " + std::string(label));
  }

  // Shared path of the window commands: looks the label up, turns a missing window into an error,
  // and otherwise runs the action at once. What the action does has no influence on the result.
  template <class F>
  Result<void> with_window(std::string_view label, F&& action) {
    auto* host = find(label);
    if (!host) return no_window(label);
    action(*host);
    return {};
  }

  // Returns null for an unknown label and for a record whose window is already destroyed, so
  // callers may use window without checking it. The map's transparent comparison lets a
  // string_view be looked up without making a string.
  HostWindow* find(std::string_view label) const {
    auto it = windows_.find(label);
    if (it == windows_.end() || !it->second->window) return nullptr;
    return it->second.get();
  }

  // Some displays name no primary monitor; the first one is used then, and a scale of 1 if there
  // is none, so the result can be used as a divisor.
  static int primary_scale() {
    auto* display = gdk_display_get_default();
    auto* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) {
      monitor = gdk_display_get_monitor(display, 0);
    }
    return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  }

  // Needs a live window. Position and size are multiplied by the window's scale: at scale 2, a GTK
  // size of 800 by 600 at 100, 50 becomes 1600 by 1200 at 200, 100. The state flags come from the
  // record, so they are as recent as the last window-state event.
  static WindowGeometry measure(const HostWindow& host) {
    WindowGeometry geometry;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    gtk_window_get_position(host.window, &x, &y);
    gtk_window_get_size(host.window, &width, &height);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(host.window));
    geometry.x = x * scale;
    geometry.y = y * scale;
    geometry.width = width * scale;
    geometry.height = height * scale;
    geometry.scale_factor = scale;
    geometry.maximized = host.maximized;
    geometry.minimized = host.minimized;
    geometry.fullscreen = host.fullscreen;
    geometry.visible = gtk_widget_get_visible(GTK_WIDGET(host.window));
    geometry.decorated = gtk_window_get_decorated(host.window);
    geometry.focused = host.focused;
    return geometry;
  }

  // Puts two scripts into the page: one in the page's own world, and a relay in a separate script
  // world. The message handler is registered in the relay's world alone, so page code has no
  // direct access to it. Both are limited to the top frame and to addresses on the private origin.
  void install_bridge(HostWindow& host) {
    const std::string allow = setup_.private_scheme + "://" + setup_.private_host + "/*";
    // WebKit expects a list of patterns that ends with null.
    const char* allow_list[] = {allow.c_str(), nullptr};
    const std::string page_source = page_bridge_with(setup_.bridge_settings_json);
    const std::string relay_source(relay_script());
    const std::string world(kBridgeWorld);
    UserScriptPtr page(
        webkit_user_script_new(page_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
    UserScriptPtr relay(webkit_user_script_new_for_world(
        relay_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow_list, nullptr));
    webkit_user_content_manager_add_script(host.content.get(), page.get());
    webkit_user_content_manager_add_script(host.content.get(), relay.get());

    const std::string handler(kBridgeHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        host.content.get(), handler.c_str(), world.c_str());
    // The signal is detailed: with the handler's name after the two colons, the callback receives
    // messages for this handler only.
    const std::string signal = "script-message-with-reply-received::" + handler;
    g_signal_connect(host.content.get(), signal.c_str(),
                     G_CALLBACK(&GtkWindowSystem::on_script_message), &host);
  }

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    // WebKit's reference lasts only for the duration of the signal. Taking another lets the answer
    // be given after this method has returned.
    ScriptReplyPtr held(webkit_script_message_reply_ref(reply));
    if (!jsc_value_is_string(value)) {
      webkit_script_message_reply_return_error_message(held.get(), "malformed bridge message");
      return TRUE;
    }
    GCharPtr text(jsc_value_to_string(value));
    const char* uri = webkit_web_view_get_uri(host.view);
    // The address is read when the message arrives, so the receiver learns which page the view
    // showed at that moment. A view without an address gives an empty string.
    PageMessage message{host.label, uri ? uri : "", text.get()};
    GObjectPtr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
    // std::function requires a callable that can be copied, and the owning pointers can only be
    // moved, so each sits behind a shared_ptr. The context is kept because the answer string has
    // to be created in it, perhaps much later.
    auto shared_reply = std::make_shared<ScriptReplyPtr>(std::move(held));
    auto shared_context = std::make_shared<GObjectPtr<JSCContext>>(std::move(context));
    host.owner->events_.page_message(
        message, [shared_reply, shared_context](bool ok, std::string body) {
          // The first answer empties the pointer, so a second call finds nothing and returns. A
          // reply can be completed once only.
          if (!*shared_reply) return;
          if (ok) {
            GObjectPtr<JSCValue> answer(jsc_value_new_string(shared_context->get(), body.c_str()));
            webkit_script_message_reply_return_value(shared_reply->get(), answer.get());
          } else {
            webkit_script_message_reply_return_error_message(shared_reply->get(), body.c_str());
          }
          shared_reply->reset();
        });
    // Tells WebKit that the message is handled and that the reply will come, now or later.
    return TRUE;
  }

  // Answers a request for the private scheme in one go: events_ supplies the whole body, which is
  // wrapped as a memory stream. Sub-resources and fetch() calls to the scheme come through here as
  // well as pages.
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& self = *static_cast<GtkWindowSystem*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    SchemeResponse answer = self.events_.serve_private(uri ? uri : "");
    const auto size = static_cast<gint64>(answer.body.size());
    // g_bytes_new copies the body, so the stream does not depend on answer. The stream takes its
    // own reference to the bytes, which is why the local one can be dropped right after.
    auto* bytes = g_bytes_new(answer.body.data(), answer.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          answer.status == 200 ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(response.get(), answer.mime.c_str());
    // fetch() only sees a type that is set among the response's HTTP headers.
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_replace(headers.get(), "Content-Type", answer.mime.c_str());
    soup_message_headers_replace(headers.get(), "Content-Length", std::to_string(size).c_str());
    // The response takes ownership of the headers, hence release() and not get(); keeping them
    // here would free them twice.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  }

  bool is_private(std::string_view uri) const {
    const std::string prefix = setup_.private_scheme + "://" + setup_.private_host;
    if (uri.size() < prefix.size() ||
        g_ascii_strncasecmp(uri.data(), prefix.c_str(), prefix.size()) != 0) {
      return false;
    }
    return uri.size() == prefix.size() || uri[prefix.size()] == '/' || uri[prefix.size()] == '?' ||
           uri[prefix.size()] == '#';
  }

  // Returning TRUE means the decision was made here; FALSE leaves it to WebKit's default. An https
  // address in the top frame passes the navigation check, which frames share, and is refused later
  // when its response arrives and is known to be for the main frame.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    auto& self = *host.owner;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // Copied before the decision is ignored, so the text does not depend on the request staying
      // alive.
      const std::string url = target ? target : "";
      webkit_policy_decision_ignore(decision);
      self.events_.new_window_requested(url);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const std::string scheme = scheme_of(target ? target : "");
      // Frames may show web content; anything that would leave the web entirely is refused here.
      if (scheme != self.setup_.private_scheme && scheme != "https" && scheme != "http" &&
          scheme != "about" && scheme != "blob" && scheme != "data") {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
        const char* target = webkit_uri_request_get_uri(
            webkit_response_policy_decision_get_request(response_decision));
        // The top frame stays on the private origin: only its pages may call the host.
        if (!self.is_private(target ? target : "")) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
      }
    }
    return FALSE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    // A related view would share this window's bridge and call as this window; new windows are
    // independent host windows instead.
    auto& host = *static_cast<HostWindow*>(data);
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    host.owner->events_.new_window_requested(target ? target : "");
    // With no view returned, WebKit opens nothing and the script that asked gets no window object.
    return nullptr;
  }

  static gboolean on_signal(gpointer data) {
    static_cast<GtkWindowSystem*>(data)->events_.terminate_requested();
    // Keeps the source installed, so a further signal is reported too and the id stored for the
    // destructor stays valid.
    return G_SOURCE_CONTINUE;
  }

  // Fires for moves as well as resizes, and repeatedly during a drag, so the receiver must expect
  // many calls in a row. FALSE lets GTK go on and lay out the window.
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    host.owner->events_.window_changed(host.label, measure(host));
    return FALSE;
  }

  // The event carries the complete new state, so every flag is assigned and none is left over from
  // before. They are stored first because measure() reads them from the record.
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    const auto state = event->new_window_state;
    host.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    host.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    host.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    host.focused = (state & GDK_WINDOW_STATE_FOCUSED) != 0;
    host.owner->events_.window_changed(host.label, measure(host));
    return FALSE;
  }

  // Reports the geometry one last time while the window can still be measured. TRUE keeps the
  // window open; FALSE lets GTK destroy it, which leads to on_destroy.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    host.owner->events_.window_changed(host.label, measure(host));
    return host.owner->events_.window_close_requested(host.label) ? TRUE : FALSE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Of the load stages, only the commit matters here: from then on the view shows the new
    // document and no longer the previous one.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto& host = *static_cast<HostWindow*>(data);
    host.owner->events_.page_committed(host.label);
  }

  static void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the function boxed by evaluate(), so it is freed on both the error and the
    // success path.
    std::unique_ptr<std::function<void(Result<std::string>)>> done(
        static_cast<std::function<void(Result<std::string>)>*>(data));
    GError* raw = nullptr;
    GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw));
    GErrorPtr error(raw);
    if (!value) {
      (*done)(make_error(error ? error->message : "the script failed"));
      return;
    }
    // The result is passed on as JSON without indentation, so the string a arrives as "a" with its
    // quotes. A value that has no JSON form, such as undefined, yields null here and is reported
    // as the text null.
    GCharPtr text(jsc_value_to_json(value.get(), 0));
    (*done)(std::string(text ? text.get() : "null"));
  }

  static void on_initialize_notification_permissions(WebKitWebContext* context, gpointer data) {
    auto& self = *static_cast<GtkWindowSystem*>(data);
    const std::string origin = self.setup_.private_scheme + "://" + self.setup_.private_host + "/";
    WebKitSecurityOrigin* allowed = webkit_security_origin_new_for_uri(origin.c_str());
    GList* list = g_list_append(nullptr, allowed);
    // WebKit copies what it needs from the list. The list and the origin are freed separately
    // below, since g_list_free releases the links and not what they point to.
    webkit_web_context_initialize_notification_permissions(context, list, nullptr);
    g_list_free(list);
    webkit_security_origin_unref(allowed);
  }

  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer data) {
    // Other kinds of request, such as camera or location, are left to WebKit's default handling.
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
    auto& host = *static_cast<HostWindow*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (host.owner->is_private(uri ? uri : "")) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }

  static gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                                       gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    // Shown natively, and only for pages of the application; handled either way so WebKit does
    // not show one of its own.
    if (host.owner->is_private(uri ? uri : "")) {
      const char* title = webkit_notification_get_title(notification);
      const char* body = webkit_notification_get_body(notification);
      host.owner->notifier_.show(title ? title : "", body ? body : "");
    }
    return TRUE;
  }

  // Runs while the window is being torn down, for whatever reason it was destroyed. The pointers
  // are cleared first, so a lookup made from window_destroyed already finds no window.
  static void on_destroy(GtkWidget*, gpointer data) {
    auto& host = *static_cast<HostWindow*>(data);
    auto& self = *host.owner;
    // A copy, because the posted task needs the label later and erasing the record destroys the
    // one it holds.
    const std::string label = host.label;
    host.window = nullptr;
    host.view = nullptr;
    // The content manager outlives the view's last reply; drop the window record afterwards.
    self.post([&self, label] { self.windows_.erase(label); });
    self.events_.window_destroyed(label);
  }

  // Members are destroyed in reverse order, so the window records and their content managers go
  // before the web context.
  PlatformSetup setup_;
  WindowSystemEvents& events_;
  DesktopNotifier notifier_;
  GObjectPtr<WebKitWebContext> context_;
  // Ordered by label, and so is the result of window_labels(). A record outlives its window until
  // the erase posted by on_destroy has run.
  std::map<std::string, std::unique_ptr<HostWindow>, std::less<>> windows_;
  std::vector<guint> signal_sources_;
};

}  // namespace

// The caller gets either a system that is ready to create windows or the reason why it is not; a
// half-initialized one is destroyed here. events is held by reference and must outlive the
// returned object.
Result<std::unique_ptr<WindowSystem>> make_window_system(const PlatformSetup& setup,
                                                         WindowSystemEvents& events) {
  auto system = std::make_unique<GtkWindowSystem>(setup, events);
  if (auto started = system->init(); !started) return started.error();
  return std::unique_ptr<WindowSystem>(std::move(system));
}

}  // namespace ostrel::host::platform
