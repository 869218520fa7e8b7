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
#include "storage/demo_writer.hpp"
#include "storage/directory_rows.hpp"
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
  TemplateKind organisation_template = TemplateKind::administrator;
  TemplateKind project_template = TemplateKind::administrator;
};

enum class DemoSeedOutcome { created, already_exists, database_not_empty };

// What single-use account tokens (stored by their SHA-256 only) are for.
enum class TokenPurpose { password_reset, sign_in, device };

enum class CodeCheck { accepted, rejected };

struct StoredAvatar {
  std::string key;
  std::string content_type;
};

// Who came back from an outside identity provider.
struct ExternalSignIn {
  std::string provider;
  std::string email;  // lower-cased by the storage module
  std::string name;
  std::string first_name;  // for an account made now
  std::string last_name;
};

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
  // Nothing when the e-mail is taken (also by a concurrent sign-up).
  Result<std::optional<User>> create_user_if_new(const NewUser& user);
  // Saves the profile; nothing when the user does not exist.
  Result<std::optional<User>> update_profile(const std::string& user_id,
                                             const ProfileChange& change);
  Result<void> set_timezone(const std::string& user_id, const std::string& timezone);
  // Records the avatar and returns the key of the one it replaced.
  Result<std::optional<std::string>> set_avatar(const std::string& user_id,
                                                const StoredAvatar& avatar);
  Result<std::optional<std::string>> clear_avatar(const std::string& user_id);
  Result<std::optional<StoredAvatar>> find_avatar(const std::string& user_id);

  // E-mail verification codes, one per user (a new one replaces the old), by keyed hash.
  Result<void> replace_verification_code(const std::string& user_id, const std::string& code_hash,
                                         const std::string& expires_at);
  // Checks a code in one transaction: a match within its lifetime and its allowance of failures
  // uses it up and marks the address verified (and sets the password a pending account's
  // sign-up kept aside); a mismatch counts one failure.
  Result<CodeCheck> check_verification_code(const std::string& user_id,
                                            const std::string& candidate_hash,
                                            const std::string& now, int allowed_failures);

  // Single-use account tokens by their hash; `expires_at` absent for tokens that do not expire.
  Result<void> create_account_token(TokenPurpose purpose, const std::string& token_hash,
                                    const std::string& user_id,
                                    const std::optional<std::string>& expires_at);
  // The user a live token is for, leaving the token in place.
  Result<std::optional<std::string>> find_account_token_user(TokenPurpose purpose,
                                                             const std::string& token_hash,
                                                             const std::string& now);
  // Uses the token up: the user it was for, or nothing when it is unknown, used or expired.
  Result<std::optional<std::string>> take_account_token(TokenPurpose purpose,
                                                        const std::string& token_hash,
                                                        const std::string& now);
  // Replaces a device token by a new one; the user, or nothing for an unknown token.
  Result<std::optional<std::string>> rotate_device_token(const std::string& old_hash,
                                                         const std::string& new_hash);
  // Uses the reset token up and, in the same transaction, sets the password, marks the address
  // verified and ends every session and device token of that user. The user, or nothing.
  Result<std::optional<std::string>> reset_password(const std::string& token_hash,
                                                    const std::string& now,
                                                    const std::string& password_hash);
  // A sign-up for the address of a pending account (invited, never signed up): keeps the chosen
  // password and the page to return to aside, replacing an earlier sign-up's, until a mailed
  // code proves the address (check_verification_code then sets the password). The account, or
  // nothing when the address has no pending account.
  Result<std::optional<User>> claim_pending_account(const std::string& email,
                                                    const std::string& password_hash,
                                                    const std::string& return_to);
  // Where a claimed pending account returns once its code is accepted.
  Result<std::optional<std::string>> find_claim_return_path(const std::string& user_id);
  // Codes and tokens past their lifetime.
  Result<std::int64_t> delete_expired_account_tokens(const std::string& now);

  // The user an outside identity provider vouches for: the one linked to that provider and
  // address, else the account with that address (linked now), else a new verified account
  // without a password.
  Result<User> sign_in_externally(const ExternalSignIn& sign_in);
  // The most recently used linked account of each provider.
  Result<std::vector<ExternalAccount>> list_external_accounts(const std::string& user_id);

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
  Result<Organisation> create_organisation(const NewOrganisation& organisation);
  Result<std::vector<MemberOrganisation>> list_member_organisations(const std::string& user_id);
  Result<std::vector<MemberProject>> list_member_projects(const std::string& user_id);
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

  // Permission templates. Memberships made by the *_as calls name the organisation's built-in
  // template of that kind (for a project, that of the project's organisation); the set-taking
  // calls above store a set of their own instead.
  Result<void> put_organisation_member_as(const std::string& organisation_id,
                                          const std::string& user_id, TemplateKind kind);
  Result<void> put_project_member_as(const std::string& project_id, const std::string& user_id,
                                     TemplateKind kind);
  Result<std::vector<PermissionTemplate>> list_permission_templates(
      const std::string& organisation_id);

  // Organisation and project context.
  // Creates the organisation with its templates, the creator as its administrator, and makes it
  // the creator's active organisation; nothing when one with the same name (any letter case,
  // trimmed) and the same business number (without spaces, dashes and dots) exists.
  Result<std::optional<Organisation>> create_organisation_for(const NewOrganisation& organisation,
                                                              const std::string& creator_id);
  // Changes the values given, leaving the others.
  Result<void> update_organisation_profile(const std::string& id,
                                           const std::optional<std::string>& discipline,
                                           const std::optional<std::string>& mail_prefix);
  // Sets (or clears) the logo and returns the one it replaced.
  Result<std::optional<std::string>> set_organisation_logo(const std::string& id,
                                                           const std::optional<std::string>& logo);
  Result<void> update_organisation_office(const std::string& id, const Address& office);
  // The organisation's projects the user is a member of.
  Result<std::vector<Project>> list_organisation_projects_of_member(
      const std::string& organisation_id, const std::string& user_id);
  Result<std::int64_t> count_pending_applications(const std::string& organisation_id);
  Result<bool> belongs_to_organisation_or_its_projects(const std::string& organisation_id,
                                                       const std::string& user_id);
  Result<bool> belongs_to_project_or_its_organisation(const std::string& project_id,
                                                      const std::string& user_id);
  // The organisation, now the user's active one; nothing when the user is not its member.
  Result<std::optional<Organisation>> set_active_organisation(const std::string& user_id,
                                                              const std::string& organisation_id);
  // The project and its creator as a member with the project "Administrator" template.
  Result<Project> create_project_for(const std::string& organisation_id, const std::string& name,
                                     const nlohmann::json& fields, const std::string& creator_id);
  // Renames (when given) and merges the changes into the project's fields (null removes one).
  Result<void> update_project_details(const std::string& id, const std::optional<std::string>& name,
                                      const nlohmann::json& field_changes);

  // Tool setting types. The defaults are made once per organisation: false when they exist.
  Result<bool> create_tool_defaults(const std::string& organisation_id,
                                    const ToolDefaults& defaults);
  // The organisation's own types, or with a project those activated in it.
  Result<std::vector<ToolType>> list_tool_types(const std::string& organisation_id,
                                                const std::optional<std::string>& project_id);
  // Copies the organisation's types into the project; nothing when it has none.
  Result<std::optional<ActivatedTemplates>> activate_tool_templates(
      const std::string& organisation_id, const std::string& project_id);

  // Search within a context (case-insensitive substring, at most `limit` hits).
  Result<std::vector<SearchHit>> search_member_projects(const std::string& organisation_id,
                                                        const std::string& user_id,
                                                        const std::string& text, std::size_t limit);
  Result<std::vector<SearchHit>> search_organisation_people(const std::string& organisation_id,
                                                            const std::string& text,
                                                            std::size_t limit);
  Result<std::vector<SearchHit>> search_project_people(const std::string& project_id,
                                                       const std::string& text, std::size_t limit);
  Result<std::vector<SearchHit>> search_directory_organisations(const std::string& project_id,
                                                                const std::string& text,
                                                                std::size_t limit);

  // A user's favourites, newest first; deleting another user's answers false.
  Result<Favorite> create_favorite(const Favorite& favorite);
  Result<std::vector<Favorite>> list_favorites(const std::string& user_id);
  Result<bool> delete_favorite(const std::string& user_id, const std::string& id);

  Result<DashboardPreferences> find_dashboard_preferences(const std::string& user_id);
  // Changes the values given and returns all of them.
  Result<DashboardPreferences> save_dashboard_preferences(
      const std::string& user_id, const std::optional<std::string>& view_mode,
      std::optional<bool> dismissed_profile_card);

  // Saved register views. The listing holds the caller's own views (of the organisation and
  // project when named) and the shared views of a named project or organisation the caller
  // belongs to, newest first; membership is decided in the same query.
  Result<TablePreset> create_table_preset(const TablePreset& preset);
  Result<std::vector<TablePreset>> list_table_presets(const TablePresetQuery& query);
  Result<std::optional<TablePreset>> find_table_preset(const std::string& id);
  // Changes the values given; nothing when the view does not exist.
  Result<std::optional<TablePreset>> update_table_preset(
      const std::string& id, const std::optional<std::string>& name,
      const std::optional<nlohmann::json>& config);
  Result<bool> delete_table_preset(const std::string& id);

  // Stored files. store_file checks ownership and the organisation's storage limit, records
  // the file (and its document record, if given) and calls place_bytes inside one write
  // transaction, so the row and the bytes on disk change together.
  Result<std::optional<StoredFile>> find_stored_file(const std::string& key);
  Result<StoreFileResult> store_file(const StoredFile& file, std::uint64_t storage_limit_bytes,
                                     const std::optional<NewLoggedRecord>& document,
                                     const std::function<Result<void>()>& place_bytes);
  Result<bool> delete_stored_file(const std::string& key);
  Result<std::uint64_t> storage_used_by(const std::string& organisation_id);

  // Records: the small document store that features keep their record kinds in.
  Result<Record> create_record(const NewRecord& record);
  Result<std::optional<Record>> find_record(const std::string& id);
  // The record and the first entry of its activity log, in one transaction.
  Result<Record> create_logged_record(const NewLoggedRecord& record);
  Result<std::vector<Record>> list_records(const std::string& project_id, const std::string& kind);
  // The same, newest first, as registers show them.
  Result<std::vector<Record>> list_recent_records(const std::string& project_id,
                                                  const std::string& kind);
  Result<std::vector<Record>> list_children(const std::string& parent_id);
  Result<bool> update_record_body(const std::string& id, const nlohmann::json& body);
  Result<bool> delete_record(const std::string& id);

  // A record's attachments, by sort order.
  Result<std::vector<Attachment>> list_attachments(const std::string& record_id);
  // Puts the attachment at the end of its record's list (its record's organisation and project
  // are taken from the record) and writes `entry` to that record's log, in one transaction.
  Result<Attachment> add_attachment(const Attachment& attachment, const ActivityEntry& entry);
  // Removes the record's attachment and writes the entry `entry_for` makes of it, in one
  // transaction; nothing when the record has no such attachment.
  Result<std::optional<Attachment>> remove_attachment(
      const std::string& record_id, const std::string& attachment_id,
      const std::function<ActivityEntry(const Attachment&)>& entry_for);

  // Activity logs. An entry takes its id and time here, and its organisation and project from
  // its record; a record that does not exist is an error.
  Result<ActivityEntry> add_activity(const ActivityEntry& entry);
  // Newest first.
  Result<std::vector<ActivityEntry>> list_activity(const std::string& record_id);

  // Hands out the next number of a per-project sequence, formatted "SM-007" (zero-padded to
  // `width` digits). Atomic: concurrent callers never get the same number.
  Result<std::string> next_number(const std::string& project_id, const std::string& prefix,
                                  int width = 3);

  // Applications to join organisations.
  // Organisations matching every criterion given, by name, leaving out those `user_id` belongs
  // to; with `include_own`, those matching the name or the business number, own ones included.
  Result<std::vector<FoundOrganisation>> search_organisations(const OrganisationSearch& search,
                                                              const std::string& user_id);
  Result<JoinOutcome> apply_to_join(const std::string& organisation_id, const std::string& user_id,
                                    const std::optional<std::string>& message);
  // The user's own applications, newest first.
  Result<std::vector<Application>> list_applications_of(const std::string& user_id);

  // The project directory. People and companies on a project, people by their organisation
  // memberships; every write checks and changes in one transaction.
  Result<std::vector<DirectoryPerson>> list_project_people(const std::string& project_id);
  // By name.
  Result<std::vector<ProjectOrganisation>> list_project_organisations(
      const std::string& project_id);
  Result<std::optional<OrganisationUser>> find_organisation_user(
      const std::string& organisation_user_id);
  // The members of the organisations named, leaving out people already on the project.
  Result<std::vector<OrganisationUser>> list_project_candidates(
      const std::string& project_id, const std::vector<std::string>& organisation_ids);
  // An organisation's members, by name.
  Result<std::vector<OrganisationUser>> list_organisation_users(const std::string& organisation_id);
  // People on the organisation's projects who are not its members (each once per project).
  Result<std::vector<DirectoryPerson>> list_organisation_candidates(
      const std::string& organisation_id);
  // Puts the person on the project for the organisation with the project template; an address
  // without an account gets a pending account (the organisation its active one). Someone not in
  // the organisation joins it as a "Member". Someone already on the project is left as they are.
  Result<AddedPerson> add_person_to_project(const NewProjectPerson& person);
  // Puts the members of these organisation memberships on the project with the template, each
  // for the membership's organisation; people already on it are left as they are.
  Result<PeopleAdded> add_project_people(const std::string& project_id,
                                         const std::vector<OrganisationUser>& memberships,
                                         const std::string& project_template_id);
  // The last administrator of a project stays.
  Result<RemovalOutcome> remove_project_person(const std::string& project_id,
                                               const std::string& user_id);
  // The guest organisation (its built-in templates, the director its "Administrator"), brought
  // onto the project with the director on it; nothing when an organisation with the same
  // business number (without spaces, dashes and dots) exists, or, without a number, one with the
  // same name and no number.
  Result<std::optional<CreatedGuestOrganisation>> create_guest_organisation(
      const NewGuestOrganisation& organisation);
  // Makes the users "Member"s of the organisation; members already are left as they are.
  Result<PeopleAdded> add_organisation_users(const std::string& organisation_id,
                                             const std::vector<std::string>& user_ids);
  // The last administrator of an organisation stays.
  Result<RemovalOutcome> remove_organisation_user(const std::string& organisation_id,
                                                  const std::string& user_id);

  // Distribution groups of a project; members are people on the project.
  Result<DistributionGroup> create_distribution_group(const DistributionGroup& group);
  // By name.
  Result<std::vector<DistributionGroup>> list_distribution_groups(const std::string& project_id);
  Result<std::optional<DistributionGroup>> find_distribution_group(const std::string& id);
  Result<bool> update_distribution_group(const std::string& id, const std::string& name,
                                         const std::string& description);
  Result<bool> delete_distribution_group(const std::string& id);
  // Adds those of the users who are on the group's project and not in the group yet, and
  // answers which were added.
  Result<std::vector<std::string>> add_distribution_group_members(
      const std::string& group_id, const std::vector<std::string>& user_ids);
  // How many of the users were in the group.
  Result<std::size_t> remove_distribution_group_members(const std::string& group_id,
                                                        const std::vector<std::string>& user_ids);

  // Outbox of sent mail (the messages themselves are .eml files). The list leaves out the text.
  Result<void> add_outbox_entry(const OutboxEntry& entry);
  Result<std::vector<OutboxEntry>> list_outbox();
  Result<std::optional<OutboxEntry>> find_outbox_entry(const std::string& id);

  // The demo workspace a user was given, if it still exists.
  Result<std::optional<DemoWorkspace>> find_demo_workspace(const std::string& user_id);
  // Runs `build` in one write transaction with a writer bound to it and remembers the workspace
  // it returns as the user's; nothing stays behind when build (or the commit) fails.
  Result<DemoWorkspace> build_demo_workspace(
      const std::string& user_id, const std::function<Result<DemoWorkspace>(DemoWriter&)>& build);

  // Creates the demo account, its host organisation and project in one transaction, but only
  // into a database without users.
  Result<DemoSeedOutcome> seed_demo(const DemoAccount& account);

  // The shared connections, for a feature's own store (its SQL still lives in this module).
  ConnectionPool& connection_pool() { return *pool_; }

 private:
  explicit Storage(std::unique_ptr<ConnectionPool> pool) : pool_(std::move(pool)) {}
  std::unique_ptr<ConnectionPool> pool_;
};

std::string lower_case_email(std::string email);

}  // namespace ostrel::service
