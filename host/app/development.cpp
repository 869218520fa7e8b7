/*
 * Chooses the service origin and the additional certificate for this run. With OSTREL_DEVELOPMENT
 * defined the environment is asked first; otherwise the preprocessor drops those branches, leaving
 * the compiled origin and no certificate.
 */
#include "development.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ostrel/host/config.hpp>

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

// An unset variable and one set to nothing both give an empty string. The attribute is needed
// because builds without OSTREL_DEVELOPMENT have no caller.
[[maybe_unused]] std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

[[maybe_unused]] std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string service_origin_for_this_run() {
#ifdef OSTREL_DEVELOPMENT
  if (auto origin = environment("OSTREL_SERVICE_ORIGIN"); !origin.empty()) return origin;
#endif
  return compiled_service_origin();
}

std::string development_service_certificate() {
#ifdef OSTREL_DEVELOPMENT
  fs::path file = environment("OSTREL_SERVICE_CA");
  // A missing default file is normal and passes silently, whereas a named file goes on to the
  // read, so its absence is reported.
  const bool named = !file.empty();
  if (!named) {
    const std::string data_home = environment("XDG_DATA_HOME");
    const std::string home = environment("HOME");
    // A relative XDG_DATA_HOME is ignored: `data` with HOME=/home/u gives /home/u/.local/share.
    fs::path base = !data_home.empty() && fs::path(data_home).is_absolute() ? fs::path(data_home)
                    : !home.empty() ? fs::path(home) / ".local" / "share"
                                    : fs::path();
    if (base.empty()) return {};
    file = base / "ostrel-service" / "tls" / "cert.pem";
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
  }
  std::string pem = read_text(file);
  if (pem.empty()) {
    std::fprintf(stderr, "[http] the service certificate %s cannot be read\n", file.c_str());
  }
  return pem;
#else
  return {};
#endif
}

}  // namespace ostrel::host
