#pragma once

// Which commands pages may call, from which windows and origins, and where the HTTP channel and
// the shell's `open` may go. Built once from the service origin; read-only afterwards.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/result.hpp>

namespace ostrel::host {

// The permitted commands of one service, as data.
struct ServiceCommands {
  std::string_view service;
  std::span<const std::string_view> commands;
};

// Every permitted command, grouped by service.
std::span<const ServiceCommands> permitted_service_commands();

// `main`, or any label beginning `window-` (the windows the client opens itself).
bool window_label_allowed(std::string_view label);

// Where the HTTP channel may go, derived from the service origin: HTTPS only, on the origin's
// port, to the service host itself or to any sub-domain of its parent domain. The parent domain
// drops the host's first label (`api.ostrel.com` -> `ostrel.com`) but never climbs to a public
// suffix (`ostrel.com` keeps `ostrel.com`, never `com`); a host without a dot or an IP address
// has no parent domain, so only the host itself matches.
class HttpScope {
 public:
  // An origin that does not parse as an https URL gives a scope that allows nothing.
  explicit HttpScope(std::string_view service_origin);

  // On success, the URL as the HTTP library re-serialises it: fetch exactly that text, so the
  // request goes where the check looked.
  Result<std::string> check(std::string_view url) const;
  bool allows(std::string_view url) const { return check(url).ok(); }

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // Empty when only the host itself matches.
  const std::string& parent_domain() const { return parent_domain_; }

 private:
  std::string host_;
  int port_ = 0;
  std::string parent_domain_;
};

bool http_scope_allows(std::string_view url, std::string_view service_origin);

// The values the shell's `open` accepts: `^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+`, where `\w`
// is ASCII `[A-Za-z0-9_]`; control characters anywhere refuse the value as well.
bool open_scope_allows(std::string_view value);

class Permissions {
 public:
  explicit Permissions(std::string_view service_origin);

  // Refuses, each with its own error text: a page that is not on the private origin, a window
  // label that may call nothing, and a command that is not permitted (or unknown).
  Result<void> check_command(std::string_view label, std::string_view page_url,
                             std::string_view command) const;

  bool command_permitted(std::string_view command) const;
  // Sorted `plugin:{service}|{command}` names.
  std::span<const std::string> commands() const { return commands_; }
  std::size_t command_count() const { return commands_.size(); }

  // Error text: "url not allowed on the configured scope: " followed by the URL. On success, the
  // URL to fetch (see HttpScope::check).
  Result<std::string> check_http_url(std::string_view url) const;
  Result<void> check_open_value(std::string_view value) const;

  const HttpScope& http_scope() const { return http_scope_; }

 private:
  std::vector<std::string> commands_;
  HttpScope http_scope_;
};

}  // namespace ostrel::host
