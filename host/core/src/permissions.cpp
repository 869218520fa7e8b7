/*
 * Decides what a page may ask of the host: which commands it may call, which URLs it may fetch and
 * which values it may have opened. The command tables are fixed at compile time and flattened into
 * one sorted list when a Permissions object is built, while the fetch scope is derived once from
 * the service origin. Each check after that only reads this state and answers with success or an
 * error that quotes the refused input. Whatever is not listed or matched is refused.
 */
#include <libpsl.h>

#include <algorithm>
#include <array>
#include <regex>

#include <ostrel/host/command_name.hpp>
#include <ostrel/host/permissions.hpp>
#include <ostrel/host/private_origin.hpp>

#include "http_url.hpp"

namespace ostrel::host {
namespace {

using namespace std::string_view_literals;

constexpr std::array kApp = {
    "version"sv,           "name"sv,
    "identifier"sv,        "bundle_type"sv,
    "register_listener"sv, "remove_listener"sv,
    "framework_version"sv,
};
constexpr std::array kEvent = {"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};
constexpr std::array kWindow = {
    // read-only queries
    "get_all_windows"sv, "scale_factor"sv, "inner_position"sv, "outer_position"sv, "inner_size"sv,
    "outer_size"sv, "is_fullscreen"sv, "is_minimized"sv, "is_maximized"sv, "is_focused"sv,
    "is_decorated"sv, "is_resizable"sv, "is_maximizable"sv, "is_minimizable"sv, "is_closable"sv,
    "is_visible"sv, "is_enabled"sv, "is_always_on_top"sv, "title"sv, "theme"sv, "current_monitor"sv,
    "primary_monitor"sv, "monitor_from_point"sv, "available_monitors"sv, "cursor_position"sv,
    // actions
    "internal_toggle_maximize"sv, "show"sv, "hide"sv, "close"sv, "minimize"sv, "maximize"sv,
    "unmaximize"sv, "toggle_maximize"sv, "start_dragging"sv, "set_fullscreen"sv};
constexpr std::array kWebview = {"get_all_webviews"sv,      "webview_position"sv,
                                 "webview_size"sv,          "internal_toggle_devtools"sv,
                                 "create_webview_window"sv, "set_webview_zoom"sv};
constexpr std::array kMenu = {"new"sv,
                              "append"sv,
                              "prepend"sv,
                              "insert"sv,
                              "remove"sv,
                              "remove_at"sv,
                              "items"sv,
                              "get"sv,
                              "popup"sv,
                              "create_default"sv,
                              "set_as_app_menu"sv,
                              "set_as_window_menu"sv,
                              "set_as_windows_menu_for_nsapp"sv,
                              "set_as_help_menu_for_nsapp"sv,
                              "text"sv,
                              "set_text"sv,
                              "is_enabled"sv,
                              "set_enabled"sv,
                              "set_accelerator"sv,
                              "is_checked"sv,
                              "set_checked"sv,
                              "set_icon"sv};
constexpr std::array kTray = {"new"sv,
                              "get_by_id"sv,
                              "remove_by_id"sv,
                              "set_icon"sv,
                              "set_menu"sv,
                              "set_tooltip"sv,
                              "set_title"sv,
                              "set_visible"sv,
                              "set_temp_dir_path"sv,
                              "set_icon_as_template"sv,
                              "set_show_menu_on_left_click"sv};
constexpr std::array kImage = {"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};
constexpr std::array kPath = {"resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
                              "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv};
constexpr std::array kResources = {"close"sv};
constexpr std::array kHttp = {"fetch"sv, "fetch_send"sv, "fetch_read_body"sv, "fetch_cancel"sv,
                              "fetch_cancel_body"sv};
constexpr std::array kShell = {"open"sv};
constexpr std::array kNotification = {"is_permission_granted"sv,
                                      "request_permission"sv,
                                      "notify"sv,
                                      "show"sv,
                                      "batch"sv,
                                      "cancel"sv,
                                      "get_pending"sv,
                                      "get_active"sv,
                                      "remove_active"sv,
                                      "register_action_types"sv,
                                      "register_listener"sv,
                                      "check_permissions"sv,
                                      "permission_state"sv,
                                      "create_channel"sv,
                                      "delete_channel"sv,
                                      "list_channels"sv};
constexpr std::array kUpdater = {"check"sv, "download"sv, "install"sv, "download_and_install"sv};
constexpr std::array kProcess = {"exit"sv, "restart"sv};
constexpr std::array kDeepLink = {"get_current"sv};
constexpr std::array kWindowState = {"save_window_state"sv, "restore_state"sv, "filename"sv};

// The single source for both permitted_service_commands and the lookup list in Permissions: a
// command without an entry here is refused. Bare names repeat between services, such as "new" for
// menu, tray and image, so a name has meaning only together with its service.
constexpr std::array kPermitted = {
    ServiceCommands{"app", kApp},
    ServiceCommands{"event", kEvent},
    ServiceCommands{"window", kWindow},
    ServiceCommands{"webview", kWebview},
    ServiceCommands{"menu", kMenu},
    ServiceCommands{"tray", kTray},
    ServiceCommands{"image", kImage},
    ServiceCommands{"path", kPath},
    ServiceCommands{"resources", kResources},
    ServiceCommands{"http", kHttp},
    ServiceCommands{"shell", kShell},
    ServiceCommands{"notification", kNotification},
    ServiceCommands{"updater", kUpdater},
    ServiceCommands{"process", kProcess},
    ServiceCommands{"deep-link", kDeepLink},
    ServiceCommands{"window-state", kWindowState},
};

// Returns the domain whose subdomains may be fetched besides the origin's own host, or an empty
// string for none. From api.ostrel.com it gives ostrel.com, and from ostrel.com it gives
// ostrel.com again, because the parent com is a public suffix. IP addresses and single-label hosts
// such as localhost have no parent to share.
std::string parent_domain_of(const HttpUrl& origin) {
  const std::size_t dot = origin.host.find('.');
  if (origin.ip_host || dot == std::string::npos) {
    return {};
  }
  std::string parent = origin.host.substr(dot + 1);
  // Climbing from `ostrel.com` to `com` (or `ostrel.co.uk` to `co.uk`) would open the channel to
  // every site under a public suffix; the registrable domain is as far as it goes.
  const psl_ctx_t* psl = psl_builtin();
  // psl_builtin returns null when libpsl was built without its list. The fallback then counts a
  // parent without a dot, such as com, as a public suffix.
  const bool public_suffix = psl != nullptr ? psl_is_public_suffix(psl, parent.c_str()) != 0
                                            : parent.find('.') == std::string::npos;
  if (public_suffix) {
    // A host that is itself a public suffix, such as co.uk, gets no parent domain. Returning the
    // host here would admit every site registered below it.
    const bool host_is_suffix =
        psl != nullptr && psl_is_public_suffix(psl, origin.host.c_str()) != 0;
    return host_is_suffix ? std::string() : origin.host;
  }
  return parent;
}

}  // namespace

std::span<const ServiceCommands> permitted_service_commands() { return kPermitted; }

// The dash belongs to the prefix: window-2 passes and window2 does not. The comparison is
// case-sensitive.
bool window_label_allowed(std::string_view label) {
  return label == "main" || label.starts_with("window-");
}

HttpScope::HttpScope(std::string_view service_origin) {
  auto origin = parse_http_url(service_origin);
  // An origin that does not parse or is not https leaves host_ empty, which check takes as a scope
  // that refuses every URL. Construction itself reports no error.
  if (!origin || origin->scheme != "https") {
    return;
  }
  host_ = origin->host;
  port_ = origin->port;
  parent_domain_ = parent_domain_of(*origin);
}

// Accepts an https URL on the origin's port whose host is the origin's own or lies below the
// parent domain. On success the result is the parser's normalized form, not the text that was
// passed in.
Result<std::string> HttpScope::check(std::string_view url) const {
  const auto refused = [url] {
    return make_error("url not allowed on the configured scope: " + std::string(url));
  };
  if (host_.empty()) {
    return refused();
  }
  auto parsed = parse_http_url(url);
  if (!parsed || parsed->scheme != "https" || parsed->port != port_) {
    return refused();
  }
  const std::string& host = parsed->host;
  // With the parent ostrel.com (10 characters), cdn.ostrel.com has 14 and a dot at index 14 - 10 -
  // 1 = 3, so it passes; badostrel.com has a d at index 2 and fails. The length test must come
  // before the index, which would wrap around for a shorter host. The bare parent is too short to
  // pass here, so it is allowed only when it equals host_.
  const bool sub_domain =
      !parent_domain_.empty() && !parsed->ip_host && host.size() > parent_domain_.size() + 1 &&
      host.ends_with(parent_domain_) && host[host.size() - parent_domain_.size() - 1] == '.';
  if (host != host_ && !sub_domain) {
    return refused();
  }
  return std::move(parsed->normalized);
}

// Parses the service origin anew on each call; Permissions keeps one HttpScope for repeated
// checks.
bool http_scope_allows(std::string_view url, std::string_view service_origin) {
  return HttpScope(service_origin).allows(url);
}

bool open_scope_allows(std::string_view value) {
  const bool control = std::any_of(value.begin(), value.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20. The
    // cast lets UTF-8 text through this test.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
  if (control) {
    return false;
  }
  // std::regex's ECMAScript `\w` is the ASCII word class under the classic locale, which is what
  // the library uses unless someone imbues another.
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                                  std::regex::ECMAScript);
  // The pattern is anchored only at the front, and its final .+ needs one character beyond the \w+
  // before it. So tel:12 matches, with \w+ giving back the 2, but tel:1 does not. Schemes match in
  // lower case only, and the regex is compiled once, on the first call that gets this far.
  return std::regex_search(value.begin(), value.end(), pattern);
}

Permissions::Permissions(std::string_view service_origin) : http_scope_(service_origin) {
  for (const ServiceCommands& service : kPermitted) {
    for (const std::string_view command : service.commands) {
      commands_.push_back(format_command_name(service.service, command));
    }
  }
  // command_permitted does a binary search, so the list has to stay sorted; unique also needs
  // equal names side by side to drop them.
  std::sort(commands_.begin(), commands_.end());
  commands_.erase(std::unique(commands_.begin(), commands_.end()), commands_.end());
}

bool Permissions::command_permitted(std::string_view command) const {
  // The transparent std::less<> compares the stored strings with the view directly, without
  // building a temporary string.
  return std::binary_search(commands_.begin(), commands_.end(), command, std::less<>());
}

Result<void> Permissions::check_command(std::string_view label, std::string_view page_url,
                                        std::string_view command) const {
  // Where the call comes from is checked before what it asks for, so a foreign page learns
  // nothing about which commands exist.
  if (!is_private_origin_url(page_url)) {
    return make_error("command " + std::string(command) +
                      " refused: the page is not on the local origin (" + std::string(page_url) +
                      ")");
  }
  // The table is consulted last, so a window with a refused label gets the same kind of answer for
  // an existing command as for an unknown one.
  if (!window_label_allowed(label)) {
    return make_error("command " + std::string(command) + " refused: window label '" +
                      std::string(label) + "' is not allowed to call commands");
  }
  if (!command_permitted(command)) {
    return make_error("command " + std::string(command) + " not allowed");
  }
  return {};
}

Result<std::string> Permissions::check_http_url(std::string_view url) const {
  return http_scope_.check(url);
}

// Unlike check_http_url this hands back no rewritten text: the value that was checked is the
// caller's own, unchanged.
Result<void> Permissions::check_open_value(std::string_view value) const {
  if (!open_scope_allows(value)) {
    return make_error("value not allowed to be opened: " + std::string(value));
  }
  return {};
}

}  // namespace ostrel::host
