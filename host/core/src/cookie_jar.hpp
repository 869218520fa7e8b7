#pragma once

// The HTTP channel's cookie jar: one libcurl share that every transfer uses, so libcurl applies
// the Secure, HttpOnly, domain, path and expiry rules, mirrored in a file that survives restarts.
//
// The file is ours: a comment line, then one cookie a line in the Netscape layout libcurl reads
// and writes. Session cookies (expiry 0) are kept in it on purpose: the service's sign-in cookie
// is one, and a restart of the application must not sign the user out.

#include <array>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

#include "curl_handles.hpp"

namespace ostrel::host {

inline constexpr std::string_view kCookieFileName = ".cookies";

class CookieJar {
 public:
  // `file` empty: the jar lives in memory only.
  explicit CookieJar(std::filesystem::path file);
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Reads the file into the jar. A missing file is an empty jar; lines libcurl cannot read are
  // skipped and named in the returned warnings.
  std::vector<std::string> load();

  // Makes a transfer read and store cookies through this jar.
  void attach(CURL* easy);

  // Writes the file when the jar's content differs from what was last written (a response set,
  // changed or removed cookies). `easy` must be attached. Safe from any transfer thread.
  Result<void> save_if_changed(CURL* easy);

  // The jar's cookies, one Netscape line each, sorted.
  std::vector<std::string> cookies();
  // Adds one cookie: a Netscape line, or a `Set-Cookie: ...` line that names its domain.
  Result<void> add(std::string_view line);

  const std::filesystem::path& file() const { return file_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);
  std::vector<std::string> cookies_of(CURL* easy);

  std::filesystem::path file_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  CurlSharePtr share_;
  std::mutex save_mutex_;
  std::string last_saved_;
};

}  // namespace ostrel::host
