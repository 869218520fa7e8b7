/*
 * Keeps one self-signed key and certificate on disk and hands callers both PEM texts with a pin of
 * the public key. ensure_tls_identity reads the pair, lets still_usable judge it and has
 * make_identity build a replacement when it fails; write_file stores that before the pin is
 * derived from the certificate text. No state is held in memory between calls, so the directory
 * decides what the next start finds. Owned OpenSSL objects sit in unique_ptr aliases, which lets
 * the many early error returns release them.
 */
#include "tls/certificate.hpp"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace ostrel::service {

namespace {

// The free function is a template argument, so the deleter holds no data. unique_ptr skips it for
// null, which lets a failed OpenSSL constructor be wrapped first and tested afterwards.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using GeneralNames = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES, GENERAL_NAMES_free>>;

// With the seven-day margin below, a start from day 818 onwards replaces the certificate.
constexpr long kValidDays = 825;
// A certificate this close to its end is replaced at start.
constexpr long kRenewWithinSeconds = 7L * 24 * 3600;

// Takes the oldest entry off this thread's OpenSSL error queue, so it has to be called once per
// failure; a second call would report a different entry.
std::string openssl_error(std::string_view what) {
  std::array<char, 256> text{};
  ERR_error_string_n(ERR_get_error(), text.data(), text.size());
  return std::string(what) + ": " + text.data();
}

// The data pointer refers to the BIO's own buffer, so the text is copied out while the BIO still
// exists.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// An empty file yields an empty string rather than an error; parsing rejects it later.
Result<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return make_error("cannot read " + path.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written to a temporary file and renamed, so a crash leaves either the old or the new file.
Result<void> write_file(const std::filesystem::path& path, const std::string& contents,
                        mode_t mode) {
  // The temporary file sits beside its target because rename is atomic only within one filesystem.
  const std::filesystem::path temporary = path.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    return make_error("cannot write " + temporary.string() + ": " + std::strerror(errno));
  }
  // open applies the umask and ignores the mode when a leftover .tmp exists, so the exact mode is
  // set here, before any content is written.
  bool ok = ::fchmod(fd, mode) == 0;
  std::size_t done = 0;
  // write may accept only part: of 1000 bytes it might take 600, and the next round then asks for
  // 400 from offset 600. A return of 0 counts as failure, which keeps the loop from spinning.
  while (ok && done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    ok = n > 0;
    done += ok ? static_cast<std::size_t>(n) : 0;
  }
  // The contents reach the disk before the rename, otherwise a crash could leave the final name
  // pointing at an incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the expression so the descriptor is released even when an earlier step
  // failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return make_error("cannot write " + path.string() + ": " + std::strerror(errno));
  }
  return {};
}

// Null means the text is no certificate. The BIO reads the string's memory without copying it, so
// it must not outlive pem.
Cert parse_cert(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Pkey parse_key(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool names_both_hosts(X509* cert) {
  // X509_check_host / X509_check_ip_asc consult subjectAltName, as TLS clients do.
  return X509_check_host(cert, "localhost", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr) == 1 &&
         X509_check_ip_asc(cert, "127.0.0.1", 0) == 1;
}

// An identity with empty texts fails to parse and gives false, which is how missing files lead to
// a new pair.
bool still_usable(const TlsIdentity& identity) {
  Cert cert = parse_cert(identity.cert_pem);
  Pkey key = parse_key(identity.key_pem);
  // The key comparison catches a mixed pair, such as a new key beside an old certificate after a
  // crash between the two writes.
  if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1 ||
      !names_both_hosts(cert.get())) {
    return false;
  }
  time_t now = time(nullptr);
  time_t renew_at = now + kRenewWithinSeconds;
  // X509_cmp_time answers 0 for a time it cannot read, so the strict comparisons reject that too.
  // A certificate with six days left ends before renew_at and is replaced; one with eight days
  // left is kept.
  return X509_cmp_time(X509_get0_notAfter(cert.get()), &renew_at) > 0 &&
         X509_cmp_time(X509_get0_notBefore(cert.get()), &now) < 0;
}

// The certificate is passed as both issuer and subject because it signs itself; the key identifier
// extensions read from it. X509_add_ext stores a copy, so the local extension is still freed here.
Result<void> add_extension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  if (!extension || X509_add_ext(cert, extension.get(), -1) != 1) {
    return make_error(openssl_error("cannot add certificate extension"));
  }
  return {};
}

Result<TlsIdentity> make_identity() {
  Pkey key(EVP_EC_gen("P-256"));
  if (!key) {
    return make_error(openssl_error("cannot generate the TLS key"));
  }
  Cert cert(X509_new());
  if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1) {
    return make_error(openssl_error("cannot create the certificate"));
  }
  std::array<unsigned char, 16> serial_bytes{};
  if (RAND_bytes(serial_bytes.data(), static_cast<int>(serial_bytes.size())) != 1) {
    return make_error(openssl_error("cannot draw a serial number"));
  }
  serial_bytes[0] &= 0x7f;  // serial numbers are positive
  // The bytes are read big-endian, so the cleared bit is the highest of the 128.
  Bignum serial(BN_bin2bn(serial_bytes.data(), static_cast<int>(serial_bytes.size()), nullptr));
  if (!serial || BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    return make_error(openssl_error("cannot set the serial number"));
  }
  // Backdated an hour so a client clock slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  // Counted from now, not from the backdated start, so the whole span is 825 days and one hour.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidDays * 24 * 3600);

  // This pointer belongs to the certificate and must not be freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Ostrel local service"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // The issuer is copied from the subject, so both name entries must be in place by now. The
  // public key must be set before the extensions, since the subject key identifier is its hash.
  if (X509_set_issuer_name(cert.get(), name) != 1 || X509_set_pubkey(cert.get(), key.get()) != 1) {
    return make_error(openssl_error("cannot fill in the certificate"));
  }
  // Order matters at the end: the authority key identifier is taken from the subject key
  // identifier added just before it.
  const std::array<std::pair<int, const char*>, 6> extensions = {{
      {NID_basic_constraints, "critical,CA:FALSE"},
      {NID_key_usage, "critical,digitalSignature"},
      {NID_ext_key_usage, "serverAuth"},
      {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
      {NID_subject_key_identifier, "hash"},
      {NID_authority_key_identifier, "keyid:always"},
  }};
  for (const auto& [nid, value] : extensions) {
    if (auto added = add_extension(cert.get(), nid, value); !added) {
      return added.error();
    }
  }
  // Signing comes last because the signature covers all the fields above. The call returns the
  // signature's length, with 0 for failure.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
    return make_error(openssl_error("cannot sign the certificate"));
  }

  Bio cert_out(BIO_new(BIO_s_mem()));
  Bio key_out(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and its protection rests on the file
  // mode.
  if (!cert_out || !key_out || PEM_write_bio_X509(cert_out.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey(key_out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
          1) {
    return make_error(openssl_error("cannot encode the TLS identity"));
  }
  TlsIdentity identity;
  identity.cert_pem = bio_text(cert_out.get());
  identity.key_pem = bio_text(key_out.get());
  return identity;
}

}  // namespace

TlsPaths TlsPaths::in(const std::filesystem::path& tls_dir) {
  return TlsPaths{tls_dir / "cert.pem", tls_dir / "key.pem", tls_dir / "cert.spki"};
}

Result<std::string> spki_pin_of(const std::string& cert_pem) {
  Cert cert = parse_cert(cert_pem);
  if (!cert) {
    return make_error(openssl_error("cannot read the certificate"));
  }
  // Starting from null makes i2d_PUBKEY allocate the buffer, which has to be released with
  // OPENSSL_free on both outcomes of the hash.
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(X509_get0_pubkey(cert.get()), &der);
  if (length <= 0) {
    return make_error(openssl_error("cannot encode the public key"));
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_length = 0;
  const bool hashed = EVP_Digest(der, static_cast<std::size_t>(length), digest.data(),
                                 &digest_length, EVP_sha256(), nullptr) == 1;
  OPENSSL_free(der);
  if (!hashed) {
    return make_error(openssl_error("cannot hash the public key"));
  }
  // Base64 turns each started group of three bytes into four characters, plus a terminator: 89
  // bytes for the largest digest of 64. The 32 bytes of SHA-256 give 44 characters, and the
  // returned length leaves the terminator out.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> encoded{};
  const int encoded_length =
      EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(digest_length));
  return std::string(reinterpret_cast<const char*>(encoded.data()),
                     static_cast<std::size_t>(encoded_length));
}

Result<TlsIdentity> ensure_tls_identity(const std::filesystem::path& tls_dir) {
  std::error_code error;
  std::filesystem::create_directories(tls_dir, error);
  if (error) {
    return make_error("cannot create " + tls_dir.string() + ": " + error.message());
  }
  ::chmod(tls_dir.c_str(), 0700);
  const TlsPaths paths = TlsPaths::in(tls_dir);

  TlsIdentity identity;
  auto cert_text = read_text(paths.cert);
  auto key_text = read_text(paths.key);
  // One readable file is not enough; the identity then stays empty and a whole new pair is made.
  if (cert_text && key_text) {
    identity.cert_pem = std::move(*cert_text);
    identity.key_pem = std::move(*key_text);
  }
  if (!still_usable(identity)) {
    auto made = make_identity();
    if (!made) {
      return made.error();
    }
    identity = std::move(*made);
    // The key first: a certificate on disk always has its key beside it.
    if (auto written = write_file(paths.key, identity.key_pem, 0600); !written) {
      return written.error();
    }
    if (auto written = write_file(paths.cert, identity.cert_pem, 0644); !written) {
      return written.error();
    }
  } else {
    ::chmod(paths.key.c_str(), 0600);
  }
  // Derived on every call from the certificate in use, so a lost or outdated cert.spki is put
  // right at the next start.
  auto pin = spki_pin_of(identity.cert_pem);
  if (!pin) {
    return pin.error();
  }
  identity.spki_pin = *pin;
  // Only the file gets the newline; the returned pin has none.
  if (auto written = write_file(paths.spki, identity.spki_pin + "\n", 0644); !written) {
    return written.error();
  }
  return identity;
}

}  // namespace ostrel::service
