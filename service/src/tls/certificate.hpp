#pragma once

// The service's TLS identity, made at first start in DATA/tls/ with the OpenSSL API: an ECDSA
// P-256 key (key.pem, mode 0600) and a self-signed certificate (cert.pem) valid for the names
// `localhost` and `127.0.0.1`. Clients trust exactly this certificate: libcurl through
// CURLOPT_CAINFO=cert.pem, Chromium through the SPKI pin written to cert.spki.

#include <filesystem>
#include <string>

#include "ostrel/result.hpp"

namespace ostrel::service {

struct TlsIdentity {
  std::string cert_pem;
  std::string key_pem;
  // base64 of the SHA-256 of the certificate's SubjectPublicKeyInfo (DER), the form
  // --ignore-certificate-errors-spki-list takes.
  std::string spki_pin;
};

struct TlsPaths {
  std::filesystem::path cert;
  std::filesystem::path key;
  std::filesystem::path spki;
  static TlsPaths in(const std::filesystem::path& tls_dir);
};

// Loads the identity from tls_dir, or makes a new one when it is missing, unreadable, about to
// expire or not for both names. Rewrites cert.spki either way.
Result<TlsIdentity> ensure_tls_identity(const std::filesystem::path& tls_dir);

// The SPKI pin of a PEM certificate.
Result<std::string> spki_pin_of(const std::string& cert_pem);

}  // namespace ostrel::service
