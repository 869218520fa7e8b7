#pragma once

// The service's stored things, as the rest of the service sees them. JSON columns are parsed
// into nlohmann::json values; instants are ISO-8601 UTC text (see core/clock.hpp).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include <optional>
#include <string>
#include "access/permission_templates.hpp"

namespace ostrel::service {

struct User {
  std::string id;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string job_title;
  std::string phone;
  bool verified = false;
  std::optional<std::string> organisation_id;  // the active organisation
  std::string created_at;
  std::optional<std::string> date_of_birth;  // YYYY-MM-DD
  bool has_avatar = false;
  bool onboarding_completed = false;
  std::optional<std::string> timezone;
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
  bool onboarding_completed = false;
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

struct Address {
  std::string city;
  std::string state;
  std::string country;
  std::string name;  // of the office, e.g. "Main Office"
  std::string street_address1;
  std::string postal_code;
};

struct Organisation {
  std::string id;
  std::string name;
  AccountType account_type = AccountType::host;
  nlohmann::json settings = nlohmann::json::object();
  std::string created_at;
  std::optional<std::string> logo;  // a stored image key or URL
  std::string description;
  std::string business_number;
  Address address;
  std::string discipline;
  std::string mail_prefix;
  bool tool_defaults_created = false;
};

struct NewOrganisation {
  std::string name;
  AccountType account_type = AccountType::host;
  nlohmann::json settings = nlohmann::json::object();
  std::optional<std::string> logo;
  std::string description;
  std::string business_number;
  Address address;
  std::string discipline;
  std::string mail_prefix;
  // How the company is reached, as the project directory lists it.
  std::string phone;
  std::string email;
};

struct Project {
  std::string id;
  std::string organisation_id;
  std::string name;
  std::optional<std::string> archived_at;
  nlohmann::json fields = nlohmann::json::object();
  std::string created_at;
};

// The permission template a membership names.
struct MemberTemplate {
  std::string id;
  std::string name;
  TemplateKind kind = TemplateKind::custom;
};

// A user's place in an organisation or a project with the permission set held there
// (module key -> list of permission codes): the set of its template, or the set stored with a
// membership that names none.
struct Membership {
  std::string scope_id;
  std::string user_id;
  nlohmann::json permissions = nlohmann::json::object();
  std::optional<MemberTemplate> member_template;
};

struct PermissionTemplate {
  std::string id;
  std::string organisation_id;
  TemplateScope scope = TemplateScope::organisation;
  std::string name;
  TemplateKind kind = TemplateKind::custom;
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

// One entry of a record's activity log. The service writes every entry itself; fields without
// a value stay empty.
struct ActivityEntry {
  std::string id;
  std::string record_id;
  std::string timestamp;
  std::optional<std::string> type;
  std::optional<std::string> action;
  std::optional<std::string> field_name;
  std::optional<std::string> previous_value;
  std::optional<std::string> new_value;
  std::optional<std::string> from_status;
  std::optional<std::string> to_status;
  std::optional<std::string> comment;
  std::optional<std::string> content;
  std::optional<std::string> user_id;  // none once that account is gone
  std::string user_name;               // as it read when the entry was written
};

// A record made together with the first entry of its log (`entry.record_id` is filled in).
struct NewLoggedRecord {
  NewRecord record;
  ActivityEntry entry;
};

// What a record carries: a stored file of its project, or a reference to another record of it.
struct Attachment {
  std::string id;
  std::string record_id;
  std::optional<std::string> reference_type;  // none for a stored file
  std::optional<std::string> reference_id;
  std::optional<std::string> storage_key;  // stored files only
  std::string file_name;
  std::optional<std::uint64_t> file_size;
  std::optional<std::string> content_type;
  std::int64_t sort_order = 0;
  bool carry_forward = false;
  std::string created_at;
  std::optional<std::string> created_by;
};

struct OutboxEntry {
  std::string id;
  std::string sender;
  std::string recipients;  // comma-separated addresses
  std::string subject;
  std::string file_name;  // inside the outbox directory
  std::string created_at;
  std::string text;  // the plain-text body, for the outbox page
};

// A user's profile as the first-run wizard and the account settings change it.
struct ProfileChange {
  std::string first_name;
  std::string last_name;
  std::string job_title;
  std::string phone;
  bool complete_onboarding = false;
};

// The organisations and projects a user belongs to, for the application's header.
struct MemberOrganisation {
  Organisation organisation;
  nlohmann::json permissions = nlohmann::json::object();
};

struct MemberProject {
  Project project;
  std::string organisation_name;
};

// An organisation as someone looking for one to join sees it.
struct OrganisationSearch {
  std::string name;             // part of the name, any letter case
  std::string business_number;  // the whole number, spaces, dashes and dots ignored
  std::string country;          // the whole country name, any letter case
  std::size_t limit = 20;
  // The creation wizard's look for look-alikes: the caller's own organisations count too, and
  // a match of the name or of the business number is enough.
  bool include_own = false;
};

struct FoundOrganisation {
  Organisation organisation;
  bool user_is_member = false;
};

enum class ApplicationStatus { pending, approved, rejected, revoked };

// A request to join an organisation, as its applicant sees it.
struct Application {
  std::string id;
  std::string organisation_id;
  std::string organisation_name;
  std::string user_id;
  ApplicationStatus status = ApplicationStatus::pending;
  std::optional<std::string> message;
  std::optional<std::string> admin_response;
  std::string created_at;
  std::optional<std::string> reviewed_at;
};

enum class JoinOutcome { applied, organisation_not_found, already_member, already_pending };

// An account at an outside identity provider, linked to a user.
struct ExternalAccount {
  std::string provider;  // google, microsoft, apple
  std::string email;
  std::string name;
  std::string user_id;
  std::string last_used_at;
};

// The sample organisation and project made for a user by the demo set-up.
struct DemoWorkspace {
  std::string organisation_id;
  std::string project_id;
};

enum class CreateOrganisationOutcome { created, identical_exists };

// A tool setting type kept per organisation (its defaults) and per project (activated copies).
enum class ToolTypeCategory { contract, mail, document };

struct ToolType {
  std::string id;
  ToolTypeCategory category = ToolTypeCategory::contract;
  std::string name;
};

struct ToolDefaults {
  std::vector<std::string> contract_types;
  std::vector<std::string> mail_types;
  std::vector<std::string> document_types;
};

struct ActivatedTemplates {
  std::size_t contract_types = 0;
  std::size_t mail_types = 0;
  std::size_t document_types = 0;
};

struct Favorite {
  std::string id;
  std::string user_id;
  std::string name;
  std::string url;
  std::string description;
  std::string created_at;
};

struct DashboardPreferences {
  std::string view_mode = "list";
  bool dismissed_profile_card = false;
};

// One hit of the context search.
struct SearchHit {
  std::string id;
  std::string title;
  std::string subtitle;
};

// A saved view of a register table. `scope` is "user", "project" or "organisation"; `config` is
// the table state the view restores, checked before it is stored.
struct TablePreset {
  std::string id;
  std::string name;
  std::string scope;
  std::string table_key;
  std::optional<std::string> organisation_id;
  std::optional<std::string> project_id;
  nlohmann::json config = nlohmann::json::object();
  std::optional<std::string> created_by;  // none once that account is gone
  std::string created_at;
  std::string updated_at;
};

// Which saved views a listing asks for: the caller's and those shared in the context named.
struct TablePresetQuery {
  std::string user_id;
  std::string table_key;
  std::optional<std::string> organisation_id;
  std::optional<std::string> project_id;
};

}  // namespace ostrel::service
