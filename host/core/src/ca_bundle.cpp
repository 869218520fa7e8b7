/*
 * Joins the system's CA certificates and extra PEM text into one string. The file libcurl names is
 * tried first, then the listed paths, and the first one with content is used.
 */
#include "ca_bundle.hpp"

#include <curl/curl.h>

#include <array>
#include <fstream>
#include <iterator>

namespace ostrel::host {
namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Result<std::string> ca_bundle_with(std::string_view extra_pem) {
  if (extra_pem.find("-----BEGIN CERTIFICATE-----") == std::string_view::npos) {
    return make_error("no PEM certificate in the additional CA file");
  }
  std::string bundle;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  // The cainfo field exists only from this age on, so the age must be tested first.
  if (info != nullptr && info->age >= CURLVERSION_SEVENTH && info->cainfo != nullptr) {
    bundle = read_file(info->cainfo);
  }
  if (bundle.empty()) {
    constexpr std::array kKnown = {"/etc/ssl/certs/ca-certificates.crt",
                                   "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"};
    for (const char* path : kKnown) {
      bundle = read_file(path);
      if (!bundle.empty()) break;
    }
  }
  // Otherwise the last END line and the next BEGIN line would run together.
  if (!bundle.empty() && bundle.back() != '\n') bundle.push_back('\n');
  bundle.append(extra_pem);
  return bundle;
}

}  // namespace ostrel::host
