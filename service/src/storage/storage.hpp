#pragma once

// The storage module: the only place that holds SQL. Every statement is a prepared statement
// with bound parameters. When one machine is no longer enough, this interface is the seam where
// another database takes over.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/connection_pool.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

enum class StoreFileOutcome { stored, owned_by_someone_else, storage_limit_exceeded };

struct StoreFileResult {
  StoreFileOutcome outcome = StoreFileOutcome::stored;
  std::optional<std::string> document_id;
};

struct DemoAccount {
  NewUser user;
  std::string organisation_name;
  std::string project_name;
  nlohmann::json organisation_permissions;
  nlohmann::json project_permissions;
};

enum class DemoSeedOutcome { created, already_exists, database_not_empty };

class Storage {
 public:
  static Result<std::unique_ptr<Storage>> open(const std::filesystem::path& database_file,
                                               std::size_t connections = 8);

  // Users. Emails are stored lower-cased and unique.
  Result<User> create_user(const NewUser& user);
  Result<std::optional<User>> find_user(const std::string& id);
  Result<std::optional<User>> find_user_by_email(const std::string& email);
  Result<std::optional<std::string>> password_hash_of(const std::string& user_id);
  Result<std::int64_t> count_users();

  // Sessions, by the SHA-256 of their token (the token itself is never stored).
  Result<void> create_session(const Session& session);
  Result<std::optional<SessionWithUser>> find_live_session(const std::string& token_hash,
                                                           const std::string& now);
  Result<void> touch_session(const std::string& token_hash, const std::string& now);
  Result<void> delete_session(const std::string& token_hash);
  Result<std::int64_t> delete_expired_sessions(const std::string& now);

  // Organisations, projects and who belongs to them.
  Result<Organisation> create_organisation(const std::string& name, AccountType type,
                                           const nlohmann::json& settings);
  Result<std::optional<Organisation>> find_organisation(const std::string& id);
  Result<void> update_organisation_settings(const std::string& id, const nlohmann::json& settings);
  Result<void> put_organisation_member(const std::string& organisation_id,
                                       const std::string& user_id,
                                       const nlohmann::json& permissions);
  Result<std::optional<Membership>> find_organisation_member(const std::string& organisation_id,
                                                             const std::string& user_id);
  Result<Project> create_project(const std::string& organisation_id, const std::string& name,
                                 const nlohmann::json& fields);
  Result<std::optional<Project>> find_project(const std::string& id);
  Result<void> set_project_archived(const std::string& id,
                                    const std::optional<std::string>& archived_at);
  Result<void> put_project_member(const std::string& project_id, const std::string& user_id,
                                  const nlohmann::json& permissions);
  Result<std::optional<Membership>> find_project_member(const std::string& project_id,
                                                        const std::string& user_id);

  // Stored files. store_file checks ownership and the organisation's storage limit, records
  // the file (and its document record, if given) and calls place_bytes inside one write
  // transaction, so the row and the bytes on disk change together.
  Result<std::optional<StoredFile>> find_stored_file(const std::string& key);
  Result<StoreFileResult> store_file(const StoredFile& file, std::uint64_t storage_limit_bytes,
                                     const std::optional<NewRecord>& document,
                                     const std::function<Result<void>()>& place_bytes);
  Result<bool> delete_stored_file(const std::string& key);
  Result<std::uint64_t> storage_used_by(const std::string& organisation_id);

  // Records: the small document store that features keep their record kinds in.
  Result<Record> create_record(const NewRecord& record);
  Result<std::optional<Record>> find_record(const std::string& id);
  Result<std::vector<Record>> list_records(const std::string& project_id, const std::string& kind);
  Result<std::vector<Record>> list_children(const std::string& parent_id);
  Result<bool> update_record_body(const std::string& id, const nlohmann::json& body);
  Result<bool> delete_record(const std::string& id);

  // Hands out the next number of a per-project sequence, formatted "SM-007" (zero-padded to
  // `width` digits). Atomic: concurrent callers never get the same number.
  Result<std::string> next_number(const std::string& project_id, const std::string& prefix,
                                  int width = 3);

  // Outbox of sent mail (the messages themselves are .eml files).
  Result<void> add_outbox_entry(const OutboxEntry& entry);
  Result<std::vector<OutboxEntry>> list_outbox();

  // Creates the demo account, its host organisation and project in one transaction, but only
  // into a database without users.
  Result<DemoSeedOutcome> seed_demo(const DemoAccount& account);

 private:
  explicit Storage(std::unique_ptr<ConnectionPool> pool) : pool_(std::move(pool)) {}
  std::unique_ptr<ConnectionPool> pool_;
};

std::string lower_case_email(std::string email);

}  // namespace ostrel::service
