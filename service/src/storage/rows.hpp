#pragma once

// The service's stored things, as the rest of the service sees them. JSON columns are parsed
// into nlohmann::json values; instants are ISO-8601 UTC text (see core/clock.hpp).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ostrel::service {

struct User {
  std::string id;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string job_title;
  std::string phone;
  bool verified = false;
  std::optional<std::string> organisation_id;
  std::string created_at;
};

struct NewUser {
  std::string email;  // lower-cased by the storage module
  std::optional<std::string> password_hash;
  std::string first_name;
  std::string last_name;
  std::string job_title;
  std::string phone;
  bool verified = false;
  std::optional<std::string> organisation_id;
};

struct Session {
  std::string token_hash;
  std::string user_id;
  std::string created_at;
  std::string expires_at;
  std::string last_seen_at;
};

struct SessionWithUser {
  Session session;
  User user;
};

enum class AccountType { host, guest };

struct Organisation {
  std::string id;
  std::string name;
  AccountType account_type = AccountType::host;
  nlohmann::json settings = nlohmann::json::object();
  std::string created_at;
};

struct Project {
  std::string id;
  std::string organisation_id;
  std::string name;
  std::optional<std::string> archived_at;
  nlohmann::json fields = nlohmann::json::object();
  std::string created_at;
};

// A user's place in an organisation or a project with the permission set held there
// (module key -> list of permission codes).
struct Membership {
  std::string scope_id;
  std::string user_id;
  nlohmann::json permissions = nlohmann::json::object();
};

struct StoredFile {
  std::string key;
  std::string organisation_id;
  std::optional<std::string> project_id;
  std::string name;
  std::uint64_t size = 0;
  std::string content_type;
  std::string created_at;
  std::optional<std::string> uploader_id;
};

struct Record {
  std::string kind;
  std::string id;
  std::string organisation_id;
  std::optional<std::string> project_id;
  std::optional<std::string> parent_id;
  nlohmann::json body = nlohmann::json::object();
  std::string created_at;
  std::string modified_at;
};

struct NewRecord {
  std::string kind;
  std::string organisation_id;
  std::optional<std::string> project_id;
  std::optional<std::string> parent_id;
  nlohmann::json body = nlohmann::json::object();
};

struct OutboxEntry {
  std::string id;
  std::string sender;
  std::string recipients;  // comma-separated addresses
  std::string subject;
  std::string file_name;  // inside the outbox directory
  std::string created_at;
};

}  // namespace ostrel::service
