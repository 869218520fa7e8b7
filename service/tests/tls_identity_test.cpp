// The certificate made at first start: its files, its names and its reuse.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.hpp"
#include "tls/certificate.hpp"

namespace ostrel::service {
namespace {

using testing::TempDir;

TEST(TlsIdentity, MadeOnceWithAPrivateKeyAndThePinBeside) {
  TempDir dir;
  auto made = ensure_tls_identity(dir / "tls");
  ASSERT_TRUE(made) << made.error().message;
  const TlsPaths paths = TlsPaths::in(dir / "tls");
  struct stat info {};
  ASSERT_EQ(::stat(paths.key.c_str(), &info), 0);
  // st_mode also holds the file type, so the mask keeps just the permission bits: read and write
  // for the owner, nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(testing::read_file(paths.spki), made->spki_pin + "\n");
  EXPECT_EQ(made->spki_pin.size(), 44u);  // base64 of 32 bytes
  // Worked out again from the certificate on disk, so the certificate, the pin file and the
  // returned value must all agree.
  EXPECT_EQ(*spki_pin_of(testing::read_file(paths.cert)), made->spki_pin);

  auto again = ensure_tls_identity(dir / "tls");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cert_pem, made->cert_pem);  // trusted clients keep trusting it
}

TEST(TlsIdentity, ReplacedWhenTheKeyNoLongerMatches) {
  TempDir dir;
  auto first = ensure_tls_identity(dir / "tls");
  ASSERT_TRUE(first);
  // Only the key is damaged; the certificate and pin files stay as they were.
  testing::write_file(TlsPaths::in(dir / "tls").key, "not a key");
  auto second = ensure_tls_identity(dir / "tls");
  ASSERT_TRUE(second);
  EXPECT_NE(second->cert_pem, first->cert_pem);
  // A changed pin shows that a new key was made, not just a new certificate.
  EXPECT_NE(second->spki_pin, first->spki_pin);
}

}  // namespace
}  // namespace ostrel::service
