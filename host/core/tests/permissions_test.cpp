#include <gtest/gtest.h>

#include <ostrel/host/permissions.hpp>
#include <ostrel/host/private_origin.hpp>

namespace ostrel::host {
namespace {

constexpr std::string_view kLocalPage = "ostrel-app://localhost/dashboard";

struct CommandCase {
  std::string_view label;
  std::string_view page_url;
  std::string_view command;
  bool allowed;
  std::string_view error_mentions;  // a word that tells the refusal apart
};

class CommandCheckTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandCheckTest, Decides) {
  const CommandCase& c = GetParam();
  const Permissions permissions("https://localhost:8443");
  const auto result = permissions.check_command(c.label, c.page_url, c.command);
  EXPECT_EQ(result.ok(), c.allowed);
  if (!result.ok()) {
    EXPECT_NE(result.error().message.find(c.error_mentions), std::string::npos)
        << result.error().message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandCheckTest,
    testing::Values(
        CommandCase{"main", kLocalPage, "plugin:window|hide", true, ""},
        CommandCase{"main", "ostrel-app://localhost", "plugin:app|version", true, ""},
        CommandCase{"main", "ostrel-app://localhost/?q=1", "plugin:app|framework_version", true,
                    ""},
        CommandCase{"window-1-1712345678901", kLocalPage, "plugin:window|hide", true, ""},
        CommandCase{"window-", kLocalPage, "plugin:event|listen", true, ""},
        CommandCase{"main", kLocalPage, "plugin:http|fetch", true, ""},
        CommandCase{"main", kLocalPage, "plugin:shell|open", true, ""},
        CommandCase{"main", kLocalPage, "plugin:window-state|filename", true, ""},
        CommandCase{"main", kLocalPage, "plugin:deep-link|get_current", true, ""},
        // Not permitted, though the client's libraries know them.
        CommandCase{"main", kLocalPage, "plugin:window|destroy", false, "not allowed"},
        CommandCase{"window-2-1", kLocalPage, "plugin:window|destroy", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:window|set_size", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:shell|execute", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:shell|spawn", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:app|app_hide", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:deep-link|register", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:fs|read_file", false, "not allowed"},
        CommandCase{"main", kLocalPage, "plugin:window|hide|x", false, "not allowed"},
        CommandCase{"main", kLocalPage, "window|hide", false, "not allowed"},
        // Windows that may call nothing.
        CommandCase{"other", kLocalPage, "plugin:window|hide", false, "window label"},
        CommandCase{"windowx", kLocalPage, "plugin:window|hide", false, "window label"},
        CommandCase{"window", kLocalPage, "plugin:window|hide", false, "window label"},
        CommandCase{"Main", kLocalPage, "plugin:window|hide", false, "window label"},
        CommandCase{"", kLocalPage, "plugin:window|hide", false, "window label"},
        // Pages that are not on the private origin.
        CommandCase{"main", "https://evil.com/", "plugin:window|hide", false, "local origin"},
        CommandCase{"main", "https://localhost:8443/", "plugin:window|hide", false, "local origin"},
        CommandCase{"main", "ostrel-app://localhost.evil.com/", "plugin:window|hide", false,
                    "local origin"},
        CommandCase{"main", "ostrel-app://localhostx/", "plugin:window|hide", false,
                    "local origin"},
        CommandCase{"main", "ostrel-app://localhost:8080/", "plugin:window|hide", false,
                    "local origin"},
        CommandCase{"main", "ostrel-app://evil@localhost/", "plugin:window|hide", false,
                    "local origin"},
        CommandCase{"main", "ostrel-app://localhost@evil.com/", "plugin:window|hide", false,
                    "local origin"},
        CommandCase{"main", "ostrel-app://evil.com/ostrel-app://localhost/", "plugin:window|hide",
                    false, "local origin"},
        CommandCase{"main", "ostrel-apps://localhost/", "plugin:window|hide", false,
                    "local origin"},
        CommandCase{"main", "about:blank", "plugin:window|hide", false, "local origin"},
        CommandCase{"main", "", "plugin:window|hide", false, "local origin"}));

TEST(Permissions, PermitsExactly131Commands) {
  const Permissions permissions("https://localhost:8443");
  EXPECT_EQ(permissions.command_count(), 131U);
  std::size_t listed = 0;
  for (const ServiceCommands& service : permitted_service_commands()) {
    listed += service.commands.size();
  }
  EXPECT_EQ(listed, 131U);  // no name listed twice
}

TEST(PrivateOrigin, MatchesOnlyTheExactOrigin) {
  EXPECT_TRUE(is_private_origin_url("ostrel-app://localhost/"));
  EXPECT_TRUE(is_private_origin_url("ostrel-app://localhost#x"));
  EXPECT_FALSE(is_private_origin_url("OSTREL-APP://localhost/"));
  EXPECT_FALSE(is_private_origin_url("ostrel-app://LOCALHOST/"));
  EXPECT_FALSE(is_private_origin_url("ostrel-app:/localhost/"));
}

struct ScopeCase {
  std::string_view url;
  std::string_view origin;
  bool allowed;
};

class HttpScopeTest : public testing::TestWithParam<ScopeCase> {};

TEST_P(HttpScopeTest, Decides) {
  const ScopeCase& c = GetParam();
  EXPECT_EQ(http_scope_allows(c.url, c.origin), c.allowed) << c.url << " against " << c.origin;
}

constexpr std::string_view kLocal = "https://localhost:8443";
constexpr std::string_view kHosted = "https://api.ostrel.com";

INSTANTIATE_TEST_SUITE_P(
    Table, HttpScopeTest,
    testing::Values(
        // The service host itself, any path and query.
        ScopeCase{"https://localhost:8443/api/projects?x=1#f", kLocal, true},
        ScopeCase{"https://localhost:8443", kLocal, true},
        ScopeCase{"https://LOCALHOST:8443/api", kLocal, true},
        ScopeCase{"https://localhost.:8443/api", kLocal, true},
        ScopeCase{"https://%6cocalhost:8443/api", kLocal, true},
        // HTTPS only, and only on the service's port.
        ScopeCase{"http://localhost:8443/api", kLocal, false},
        ScopeCase{"https://localhost/api", kLocal, false},
        ScopeCase{"https://localhost:9443/api", kLocal, false},
        ScopeCase{"wss://localhost:8443/api", kLocal, false},
        ScopeCase{"file:///etc/passwd", kLocal, false},
        // A host without a dot has no sub-domains to allow.
        ScopeCase{"https://x.localhost:8443/api", kLocal, false},
        ScopeCase{"https://evil.com:8443/", kLocal, false},
        // User info and other tricks that put another host behind a familiar prefix.
        ScopeCase{"https://localhost:8443@evil.com/", kLocal, false},
        ScopeCase{"https://localhost:8443@evil.com:8443/", kLocal, false},
        ScopeCase{"https://localhost:8443\\@evil.com:8443/", kLocal, false},
        ScopeCase{"https://evil.com:8443#@localhost:8443/", kLocal, false},
        ScopeCase{"https://localhost:8443 @evil.com:8443/", kLocal, false},
        ScopeCase{"https://localhost%00.evil.com:8443/", kLocal, false},
        ScopeCase{"", kLocal, false}, ScopeCase{"not a url", kLocal, false},
        // A hosted service: its host, and any sub-domain of its parent domain, on port 443.
        ScopeCase{"https://api.ostrel.com/api/x", kHosted, true},
        ScopeCase{"https://api.ostrel.com:443/api/x", kHosted, true},
        ScopeCase{"https://files.ostrel.com/f/1", kHosted, true},
        ScopeCase{"https://a.b.ostrel.com/", kHosted, true},
        ScopeCase{"https://FILES.Ostrel.COM./x", kHosted, true},
        ScopeCase{"https://ostrel.com/", kHosted, false},
        ScopeCase{"https://evilostrel.com/", kHosted, false},
        ScopeCase{"https://ostrel.com.evil.com/", kHosted, false},
        ScopeCase{"https://files.ostrel.com:8443/", kHosted, false},
        ScopeCase{"http://files.ostrel.com/", kHosted, false},
        ScopeCase{"https://api.ostrel.com@evil.com/", kHosted, false},
        // A two-label host never opens its whole top-level domain.
        ScopeCase{"https://ostrel.com/", "https://ostrel.com", true},
        ScopeCase{"https://files.ostrel.com/", "https://ostrel.com", true},
        ScopeCase{"https://evil.com/", "https://ostrel.com", false},
        ScopeCase{"https://evil.co.uk/", "https://ostrel.co.uk", false},
        ScopeCase{"https://app.ostrel.co.uk/", "https://ostrel.co.uk", true},
        // An IP address matches only itself.
        ScopeCase{"https://127.0.0.1:8443/", "https://127.0.0.1:8443", true},
        ScopeCase{"https://1.127.0.0.1:8443/", "https://127.0.0.1:8443", false},
        ScopeCase{"https://0.0.1:8443/", "https://127.0.0.1:8443", false},
        // An origin that is not https allows nothing.
        ScopeCase{"http://localhost:8080/", "http://localhost:8080", false},
        ScopeCase{"https://localhost:8443/", "", false}));

TEST(HttpScope, RefusalNamesTheUrlAndSuccessGivesTheUrlToFetch) {
  const Permissions permissions("https://localhost:8443");
  auto refused = permissions.check_http_url("https://evil.com/x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "url not allowed on the configured scope: https://evil.com/x");

  auto allowed = permissions.check_http_url("HTTPS://localhost:8443/api?q=1");
  ASSERT_TRUE(allowed.ok());
  EXPECT_EQ(allowed.value(), "https://localhost:8443/api?q=1");
}

TEST(HttpScope, DerivesTheParentDomain) {
  EXPECT_EQ(HttpScope("https://api.ostrel.com").parent_domain(), "ostrel.com");
  EXPECT_EQ(HttpScope("https://ostrel.com").parent_domain(), "ostrel.com");
  EXPECT_EQ(HttpScope("https://localhost:8443").parent_domain(), "");
  EXPECT_EQ(HttpScope("https://10.0.0.5").parent_domain(), "");
  EXPECT_EQ(HttpScope("https://localhost:8443").port(), 8443);
  EXPECT_EQ(HttpScope("https://api.ostrel.com").port(), 443);
}

TEST(OpenScope, Table) {
  const std::pair<std::string_view, bool> cases[] = {
      {"mailto:a@b.c", true},
      {"tel:0400123456", true},
      {"https://x.y", true},
      {"http://example.com/path?q=1", true},
      {"HTTPS://x.y", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:", false},
      {"mailto:a", false},  // needs one more character after the address
      {"https://", false},
      {"https://.evil", false},
      {"ftp://x.y", false},
      {"smb://server/share", false},
      {" https://x.y", false},
      {"https://x.y\n--help", false},
      {"https://x.y\r", false},
      {std::string_view("https://x.y\0z", 13), false},
  };
  for (const auto& [value, allowed] : cases) {
    EXPECT_EQ(open_scope_allows(value), allowed) << value;
  }
  const Permissions permissions("https://localhost:8443");
  EXPECT_TRUE(permissions.check_open_value("mailto:a@b.c").ok());
  EXPECT_FALSE(permissions.check_open_value("file:///etc/passwd").ok());
}

}  // namespace
}  // namespace ostrel::host
