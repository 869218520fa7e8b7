// Sign-ups for pending accounts: the password chosen is kept aside until the address is proved.

#include "core/clock.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

// Keeps a sign-up for an account that exists but has neither a password nor a verified address.
// The chosen password hash and the return path go to account_claims, keyed by user, while the
// users row is left untouched. The path can later be read back by user id with
// find_claim_return_path.
Result<std::optional<User>> Storage::claim_pending_account(const std::string& email,
                                                           const std::string& password_hash,
                                                           const std::string& return_to) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<User>>(
      *connection, [&]() -> Result<std::optional<User>> {
        // The conditions on password_hash and verified keep an account already in use from being
        // claimed: it looks the same to the caller as an unknown address, an empty optional.
        auto user = query_one<User>(
            *connection,
            "SELECT " + std::string(kUserColumns) +
                " FROM users WHERE email = ? AND password_hash IS NULL AND verified = 0",
            [](const sqlite::Statement& row) { return read_user(row); }, lower_case_email(email));
        if (!user || !*user) {
          return user;
        }
        // A user has at most one claim. Signing up again replaces the hash, path and time of the
        // earlier one, so the last sign-up counts.
        auto kept = execute(*connection,
                            "INSERT INTO account_claims (user_id, password_hash, return_to, "
                            "created_at) VALUES (?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
                            "password_hash = excluded.password_hash, "
                            "return_to = excluded.return_to, created_at = excluded.created_at",
                            (*user)->id, password_hash, return_to, now_iso());
        if (!kept) {
          return kept.error();
        }
        return user;
      });
}

// Gives an empty optional when the user has no claim.
Result<std::optional<std::string>> Storage::find_claim_return_path(const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<std::string>(
      *connection, "SELECT return_to FROM account_claims WHERE user_id = ?",
      [](const sqlite::Statement& row) { return row.column_text(0); }, user_id);
}

}  // namespace ostrel::service
