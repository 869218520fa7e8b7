/*
 * Checks the options a page passes when it asks for a new window, and merges them into a
 * configuration. The request starts as a copy of the base configuration, and each option that is
 * present and not null overrides one setting; the first invalid one ends the whole request with an
 * error. The URL is confined to the application's private origin, and the label must follow a
 * fixed form.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include <ostrel/host/private_origin.hpp>
#include <ostrel/host/window_options.hpp>

namespace ostrel::host {
namespace {

using nlohmann::json;

constexpr double kLargestSide = 16384;

// A scheme is a letter followed by letters, digits, `+`, `-` or `.` up to the first colon. So
// `about:blank` has one, while `/a:b` does not because it starts with a slash.
bool has_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(url.front()))) return false;
  return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '+' || c == '-' || c == '.';
  });
}

Result<std::string> page_url(const json& value) {
  if (value.is_null()) return std::string(kPrivateOrigin) + "/";
  if (!value.is_string()) return make_error("invalid window option `url`: expected a string");
  const auto& url = value.get_ref<const std::string&>();
  // URL parsers in browsers drop tabs and line breaks and read a backslash as a slash, so `/\host`
  // could end up meaning `//host`. Such characters are refused before the prefix checks below,
  // which look at the raw text.
  const bool control = std::any_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == '\\';
  });
  if (control) return make_error("a new window shows a page of the application, not " + url);
  if (has_scheme(url)) {
    if (!is_private_origin_url(url)) {
      return make_error("a new window shows a page of the application, not " + url);
    }
    return url;
  }
  // `//host/...` would be another host once resolved against the origin.
  if (url.starts_with("//")) {
    return make_error("a new window shows a page of the application, not " + url);
  }
  // Both `settings.html` and `/settings.html` lead to the same page, and an empty string gives the
  // root of the origin.
  return std::string(kPrivateOrigin) + (url.starts_with('/') ? "" : "/") + url;
}

Result<void> read_size(const json& options, const char* key, double& target) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return {};
  if (!found->is_number() || !std::isfinite(found->get<double>()) || found->get<double>() <= 0) {
    return make_error(std::string("invalid window option `") + key + "`: expected a size");
  }
  // Oversized values are clamped, not refused: 20000 becomes 16384. On the other paths `target`
  // keeps the value it came with.
  target = std::min(found->get<double>(), kLargestSide);
  return {};
}

Result<void> read_flag(const json& options, const char* key, bool& target) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return {};
  if (!found->is_boolean()) {
    return make_error(std::string("invalid window option `") + key + "`: expected true or false");
  }
  target = found->get<bool>();
  return {};
}

}  // namespace

bool is_page_window_label(std::string_view label) {
  constexpr std::string_view kPrefix = "window-";
  if (!label.starts_with(kPrefix)) return false;
  const auto rest = label.substr(kPrefix.size());
  // The part after the prefix must have 1 to 64 characters, so `window-` alone is refused and
  // `window-a_1` is accepted.
  return !rest.empty() && rest.size() <= 64 && std::all_of(rest.begin(), rest.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '-';
  });
}

Result<PageWindowRequest> read_page_window_options(const json& options, const WindowConfig& base) {
  if (!options.is_object()) return make_error("invalid args `options`: expected an object");
  PageWindowRequest request{base, {}};
  WindowConfig& window = request.window;

  // A missing label becomes null here and fails the string test below, so it gets the same error
  // as a label of the wrong type.
  const json label = options.value("label", json());
  if (!label.is_string() || !is_page_window_label(label.get<std::string>())) {
    return make_error("a window opened by a page needs a label of the form window-{name}, not " +
                      (label.is_string() ? label.get<std::string>() : label.dump()));
  }
  window.label = label.get<std::string>();

  auto url = page_url(options.value("url", json()));
  if (!url) return url.error();
  request.url = std::move(*url);

  if (auto title = options.find("title"); title != options.end() && !title->is_null()) {
    if (!title->is_string()) return make_error("invalid window option `title`: expected a string");
    window.title = title->get<std::string>();
  }
  // Zero stands for no minimum. It cannot be confused with a requested one, because read_size
  // refuses zero.
  double min_width = window.min_width.value_or(0);
  double min_height = window.min_height.value_or(0);
  // The list is built in full, in order, before the loop looks at a result. Later options may thus
  // already be written when an earlier one has failed, which does no harm because the request is
  // then discarded.
  for (auto read :
       {read_size(options, "width", window.width), read_size(options, "height", window.height),
        read_size(options, "minWidth", min_width), read_size(options, "minHeight", min_height),
        read_flag(options, "center", window.center),
        read_flag(options, "decorations", window.decorations),
        read_flag(options, "resizable", window.resizable),
        read_flag(options, "visible", window.visible), read_flag(options, "focus", window.focus),
        read_flag(options, "fullscreen", window.fullscreen),
        read_flag(options, "maximized", window.maximized)}) {
    if (!read) return read.error();
  }
  if (min_width > 0) window.min_width = min_width;
  if (min_height > 0) window.min_height = min_height;
  // The minimum wins over the size: a width of 300 with a minimum of 400 opens at 400. A minimum
  // inherited from the base configuration counts too, so this must run after all options are read.
  window.width = std::max(window.width, min_width);
  window.height = std::max(window.height, min_height);
  return request;
}

}  // namespace ostrel::host
