/*
 * Keeps a libcurl share as the live cookie store and mirrors it to a file as sorted text. Cookies
 * go in and out through easy handles joined to the share by attach(). load() feeds the file in and
 * remembers the resulting text, and save_if_changed() compares with that text, so unchanged
 * cookies cause no write. The locks_ array serves libcurl's access to the share, while save_mutex_
 * guards last_saved_ and the write.
 */
#include "cookie_jar.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "atomic_file.hpp"

namespace ostrel::host {
namespace {

constexpr std::string_view kHeader =
    "# Ostrel HTTP cookie jar: one cookie a line in the Netscape layout; expiry 0 marks a session "
    "cookie.\n";

bool is_comment(std::string_view line) {
  // libcurl writes HttpOnly cookies with this prefix; they are cookies, not comments.
  return line.starts_with('#') && !line.starts_with("#HttpOnly_");
}

// libcurl keeps a cookie that a response expired until it next sends cookies; the file should not.
bool expired(const std::string& line, std::time_t now) {
  // The expiry is the fifth tab-separated field, so four tabs are skipped. With now at 1000, an
  // expiry of 999 is expired, 1000 is not, and 0 is a session cookie. A line with too few tabs is
  // kept.
  std::size_t start = 0;
  for (int field = 0; field < 4; ++field) {
    start = line.find('\t', start);
    if (start == std::string::npos) return false;
    ++start;
  }
  const long long expiry = std::strtoll(line.c_str() + start, nullptr, 10);
  return expiry != 0 && expiry < now;
}

}  // namespace

CookieJar::CookieJar(std::filesystem::path file)
    : file_(std::move(file)), share_(curl_share_init()) {
  if (share_) {
    // Several worker threads use the share at once, and libcurl does no locking of its own. The
    // callbacks get this object's address, so it must stay where it is while the share lives.
    curl_share_setopt(share_.get(), CURLSHOPT_LOCKFUNC, &CookieJar::lock);
    curl_share_setopt(share_.get(), CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock);
    curl_share_setopt(share_.get(), CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  }
}

void CookieJar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  // One mutex for each kind of shared data, indexed by libcurl's own enum.
  static_cast<CookieJar*>(self)->locks_.at(static_cast<std::size_t>(data)).lock();
}

void CookieJar::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CookieJar*>(self)->locks_.at(static_cast<std::size_t>(data)).unlock();
}

void CookieJar::attach(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SHARE, share_.get());
  // An empty name switches the cookie engine on without reading any file: the jar is loaded once
  // through load(), not by every transfer.
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

std::vector<std::string> CookieJar::load() {
  std::vector<std::string> warnings;
  if (file_.empty()) return warnings;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return warnings;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    warnings.push_back("cookie jar " + file_.string() + " cannot be read; starting empty");
    return warnings;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::istringstream lines(text);
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank lines and comments count too, so a warning gives the line's real position in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || is_comment(line)) continue;
    if (auto added = add(line); !added) {
      warnings.push_back("cookie jar line " + std::to_string(number) +
                         " skipped: " + added.error().message);
    }
  }
  std::lock_guard lock(save_mutex_);
  std::string loaded;
  // The jar's own rendering is remembered, not the file's text: comments, order or dropped cookies
  // would otherwise look like a change.
  for (const auto& cookie : cookies()) loaded += cookie + "\n";
  last_saved_ = loaded;
  return warnings;
}

Result<void> CookieJar::add(std::string_view line) {
  if (!share_) return make_error("no cookie share");
  CurlEasyPtr easy(curl_easy_init());
  if (!easy) return make_error("out of memory");
  // The handle is only a way in; the cookie stays in the share after the handle is gone.
  attach(easy.get());
  const std::string copy(line);
  // libcurl drops malformed and expired cookies without saying so; only a refusal is an error.
  if (curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, copy.c_str()) != CURLE_OK) {
    return make_error("libcurl refused the cookie");
  }
  return {};
}

std::vector<std::string> CookieJar::cookies_of(CURL* easy) {
  std::vector<std::string> lines;
  curl_slist* raw = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &raw) != CURLE_OK) return lines;
  CurlSlistPtr list(raw);
  const std::time_t now = std::time(nullptr);
  for (auto* item = list.get(); item; item = item->next) {
    std::string line(item->data);
    if (!expired(line, now)) lines.push_back(std::move(line));
  }
  // A fixed order makes equal jars give equal text, which save_if_changed() relies on.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> CookieJar::cookies() {
  if (!share_) return {};
  CurlEasyPtr easy(curl_easy_init());
  if (!easy) return {};
  attach(easy.get());
  return cookies_of(easy.get());
}

Result<void> CookieJar::save_if_changed(CURL* easy) {
  std::string text;
  for (const auto& cookie : cookies_of(easy)) text += cookie + "\n";
  std::lock_guard lock(save_mutex_);
  if (text == last_saved_) return {};
  if (!file_.empty()) {
    if (auto written = write_file_atomically(file_, std::string(kHeader) + text, 0600); !written) {
      return written;
    }
  }
  // Reached only after a successful write or when there is no file, so a failed write is tried
  // again next time.
  last_saved_ = std::move(text);
  return {};
}

}  // namespace ostrel::host
