// Verification codes, single-use account tokens and accounts at outside identity providers.

#include <sodium.h>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// The returned text is stored in the purpose column and matched literally, both by the token
// queries here and by the DELETE in reset_password that lists 'password_reset' and 'device'.
// Changing a spelling would leave rows already stored under the old one unmatched.
std::string purpose_text(TokenPurpose purpose) {
  switch (purpose) {
    case TokenPurpose::password_reset:
      return "password_reset";
    case TokenPurpose::sign_in:
      return "sign_in";
    case TokenPurpose::device:
      return "device";
  }
  return "device";
}

// sodium_memcmp takes the same time wherever the first differing byte is, so response times don't
// reveal how much of a guessed digest was right. It reads the same number of bytes from both
// sides, so the size test has to come first to keep it from reading past the shorter string.
bool same_digest(const std::string& a, const std::string& b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// One verification_codes row as check_verification_code reads it. The row lambda fills the fields
// by position, so their order has to follow that SELECT's column list.
struct StoredCode {
  std::string code_hash;
  std::string expires_at;
  std::int64_t failed_attempts = 0;
};

// Finds and removes the token in a single DELETE ... RETURNING, so two callers presenting the same
// token can't both receive its user. An unknown hash, another purpose or a passed expiry matches
// no row: the result is then an empty optional rather than an error, and nothing is deleted. A
// token whose expires_at equals now already counts as expired.
Result<std::optional<std::string>> take_token(sqlite::Connection& connection, TokenPurpose purpose,
                                              const std::string& token_hash,
                                              const std::string& now) {
  auto taken = query_one<std::string>(
      connection,
      "DELETE FROM account_tokens WHERE token_hash = ? AND purpose = ? "
      "AND (expires_at IS NULL OR expires_at > ?) RETURNING user_id",
      [](const sqlite::Statement& row) { return row.column_text(0); }, token_hash,
      purpose_text(purpose), now);
  return taken;
}

// Takes the caller's connection instead of acquiring one, which lets rotate_device_token run it
// inside its open transaction. An absent expires_at is stored as NULL, which the lookups treat as
// never expiring.
Result<void> insert_token(sqlite::Connection& connection, TokenPurpose purpose,
                          const std::string& token_hash, const std::string& user_id,
                          const std::optional<std::string>& expires_at) {
  return execute(connection,
                 "INSERT INTO account_tokens (token_hash, purpose, user_id, expires_at, "
                 "created_at) VALUES (?, ?, ?, ?, ?)",
                 token_hash, purpose_text(purpose), user_id, expires_at, now_iso());
}

}  // namespace

Result<void> Storage::replace_verification_code(const std::string& user_id,
                                                const std::string& code_hash,
                                                const std::string& expires_at) {
  auto connection = pool_->acquire();
  // The conflict on user_id turns the insert into an overwrite, so a user has at most one code and
  // the previous one stops working at once. Resetting failed_attempts to 0 gives the new code its
  // full allowance even when the old one had used its up.
  return execute(*connection,
                 "INSERT INTO verification_codes (user_id, code_hash, expires_at, "
                 "failed_attempts, created_at) VALUES (?, ?, ?, 0, ?) ON CONFLICT (user_id) DO "
                 "UPDATE SET code_hash = excluded.code_hash, expires_at = excluded.expires_at, "
                 "failed_attempts = 0, created_at = excluded.created_at",
                 user_id, code_hash, expires_at, now_iso());
}

Result<CodeCheck> Storage::check_verification_code(const std::string& user_id,
                                                   const std::string& candidate_hash,
                                                   const std::string& now, int allowed_failures) {
  auto connection = pool_->acquire();
  // One write transaction: parallel guesses are counted one after another, so no burst of
  // them gets more tries than the allowance.
  return in_write_transaction<CodeCheck>(*connection, [&]() -> Result<CodeCheck> {
    auto stored = query_one<StoredCode>(
        *connection,
        "SELECT code_hash, expires_at, failed_attempts FROM verification_codes WHERE user_id = ?",
        [](const sqlite::Statement& row) {
          return StoredCode{row.column_text(0), row.column_text(1), row.column_int(2)};
        },
        user_id);
    if (!stored) {
      return stored.error();
    }
    // Times are compared as text, so expires_at and now must share one format whose alphabetical
    // order is its time order. With allowed_failures at 5, a code is still compared while the
    // stored count is 0 to 4; after the fifth mismatch the count is 5 and even the right code is
    // rejected here. These rejections don't raise the count.
    if (!*stored || (*stored)->expires_at <= now ||
        (*stored)->failed_attempts >= allowed_failures) {
      return CodeCheck::rejected;
    }
    if (!same_digest((*stored)->code_hash, candidate_hash)) {
      // The increment happens in SQL on the current row. The outcome afterwards is the value
      // rejected, not an error, because a wrong guess is a normal result whose count has to be
      // kept.
      if (auto counted = execute(*connection,
                                 "UPDATE verification_codes SET failed_attempts = "
                                 "failed_attempts + 1 WHERE user_id = ?",
                                 user_id);
          !counted) {
        return counted.error();
      }
      return CodeCheck::rejected;
    }
    // Deleting the row makes the code single-use: a second call with the same code finds nothing
    // stored and is rejected.
    if (auto used =
            execute(*connection, "DELETE FROM verification_codes WHERE user_id = ?", user_id);
        !used) {
      return used.error();
    }
    // A pending account's sign-up becomes its password only now that the address is proved.
    if (auto claimed = execute(*connection,
                               "UPDATE users SET password_hash = (SELECT c.password_hash FROM "
                               "account_claims c WHERE c.user_id = ?1) WHERE id = ?1 AND "
                               "password_hash IS NULL AND EXISTS (SELECT 1 FROM account_claims "
                               "WHERE user_id = ?1)",
                               user_id);
        !claimed) {
      return claimed.error();
    }
    // Has to follow the UPDATE above, which reads the password from this row. The claim goes even
    // when the account already had a password and the claim was not applied.
    if (auto spent = execute(*connection, "DELETE FROM account_claims WHERE user_id = ?", user_id);
        !spent) {
      return spent.error();
    }
    if (auto verified = execute(*connection, "UPDATE users SET verified = 1 WHERE id = ?", user_id);
        !verified) {
      return verified.error();
    }
    return CodeCheck::accepted;
  });
}

Result<void> Storage::create_account_token(TokenPurpose purpose, const std::string& token_hash,
                                           const std::string& user_id,
                                           const std::optional<std::string>& expires_at) {
  auto connection = pool_->acquire();
  return insert_token(*connection, purpose, token_hash, user_id, expires_at);
}

// Uses the same conditions as take_token but leaves the row in place, so the answer reserves
// nothing: another caller may take the token before this one does.
Result<std::optional<std::string>> Storage::find_account_token_user(TokenPurpose purpose,
                                                                    const std::string& token_hash,
                                                                    const std::string& now) {
  auto connection = pool_->acquire();
  return query_one<std::string>(
      *connection,
      "SELECT user_id FROM account_tokens WHERE token_hash = ? AND purpose = ? "
      "AND (expires_at IS NULL OR expires_at > ?)",
      [](const sqlite::Statement& row) { return row.column_text(0); }, token_hash,
      purpose_text(purpose), now);
}

Result<std::optional<std::string>> Storage::take_account_token(TokenPurpose purpose,
                                                               const std::string& token_hash,
                                                               const std::string& now) {
  auto connection = pool_->acquire();
  return take_token(*connection, purpose, token_hash, now);
}

Result<std::optional<std::string>> Storage::rotate_device_token(const std::string& old_hash,
                                                                const std::string& new_hash) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<std::string>>(
      *connection, [&]() -> Result<std::optional<std::string>> {
        // The old token is removed and the new one added in one transaction, so a failed insert
        // doesn't cost the user the old token, and two rotations of the same token can't both
        // succeed.
        auto user_id = take_token(*connection, TokenPurpose::device, old_hash, now_iso());
        // Covers two cases with one return: a failed query passes its error on, and an unknown
        // token passes on the empty optional.
        if (!user_id || !*user_id) {
          return user_id;
        }
        if (auto stored =
                insert_token(*connection, TokenPurpose::device, new_hash, **user_id, std::nullopt);
            !stored) {
          return stored.error();
        }
        return user_id;
      });
}

Result<std::optional<std::string>> Storage::reset_password(const std::string& token_hash,
                                                           const std::string& now,
                                                           const std::string& password_hash) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<std::string>>(
      *connection, [&]() -> Result<std::optional<std::string>> {
        // The token is taken first because it alone says whose password to change. Without a live
        // token the function returns before any other table is touched.
        auto user_id = take_token(*connection, TokenPurpose::password_reset, token_hash, now);
        if (!user_id || !*user_id) {
          return user_id;
        }
        const std::string& id = **user_id;
        if (auto set = execute(*connection,
                               "UPDATE users SET password_hash = ?, verified = 1 WHERE id = ?",
                               password_hash, id);
            !set) {
          return set.error();
        }
        // Whoever knew the old password may be signed in somewhere: every way back in ends.
        static constexpr std::string_view kEndEverything[] = {
            "DELETE FROM sessions WHERE user_id = ?",
            "DELETE FROM account_tokens WHERE user_id = ? AND purpose IN ('password_reset', "
            "'device')",
            "DELETE FROM verification_codes WHERE user_id = ?",
        };
        // Each statement has exactly one parameter, the user id, which is what lets a single loop
        // run them all. An addition to the list has to keep to that.
        for (std::string_view sql : kEndEverything) {
          if (auto ended = execute(*connection, sql, id); !ended) {
            return ended.error();
          }
        }
        return user_id;
      });
}

Result<std::int64_t> Storage::delete_expired_account_tokens(const std::string& now) {
  auto connection = pool_->acquire();
  auto codes = execute(*connection, "DELETE FROM verification_codes WHERE expires_at <= ?", now);
  if (!codes) {
    return codes.error();
  }
  // changes() reports only the latest statement, so the number of codes must be read before the
  // token DELETE runs. With 2 expired codes and 3 expired tokens the result is 2 + 3 = 5.
  std::int64_t removed = connection->changes();
  // Tokens without an expiry stay, since comparing NULL with <= is never true in SQL. The <= is
  // the exact complement of the > used by the lookups, so no token that could still be taken is
  // deleted.
  auto tokens = execute(*connection, "DELETE FROM account_tokens WHERE expires_at <= ?", now);
  if (!tokens) {
    return tokens.error();
  }
  return removed + connection->changes();
}

// Resolves the user in three steps: an existing link for this provider and address, then an
// account with the address, then a new account. The last two also store a link, so the next
// sign-in ends at the first step. Everything runs in one write transaction, so simultaneous first
// sign-ins can't each find nothing and both create an account.
Result<User> Storage::sign_in_externally(const ExternalSignIn& sign_in) {
  auto connection = pool_->acquire();
  const std::string email = lower_case_email(sign_in.email);
  return in_write_transaction<User>(*connection, [&]() -> Result<User> {
    const std::string now = now_iso();
    auto linked = query_one<std::string>(
        *connection, "SELECT user_id FROM external_accounts WHERE provider = ? AND email = ?",
        [](const sqlite::Statement& row) { return row.column_text(0); }, sign_in.provider, email);
    if (!linked) {
      return linked.error();
    }
    std::string user_id;
    if (*linked) {
      user_id = **linked;
      // Only the name and the time of use are refreshed. The link keeps pointing at the same user,
      // whatever address that account holds.
      if (auto touched = execute(*connection,
                                 "UPDATE external_accounts SET name = ?, last_used_at = ? "
                                 "WHERE provider = ? AND email = ?",
                                 sign_in.name, now, sign_in.provider, email);
          !touched) {
        return touched.error();
      }
    } else {
      auto existing = query_one<User>(
          *connection, "SELECT " + std::string(kUserColumns) + " FROM users WHERE email = ?",
          [](const sqlite::Statement& row) { return read_user(row); }, email);
      if (!existing) {
        return existing.error();
      }
      if (*existing) {
        user_id = (*existing)->id;
        if (!(*existing)->verified) {
          // The provider has proved the address. A password set before that proof may be
          // someone else's, who registered the address in advance: it must not survive.
          if (auto proved = execute(*connection,
                                    "UPDATE users SET verified = 1, password_hash = NULL "
                                    "WHERE id = ?",
                                    user_id);
              !proved) {
            return proved.error();
          }
          // A code sent earlier has nothing left to prove; with its row gone,
          // check_verification_code rejects it.
          if (auto dropped =
                  execute(*connection, "DELETE FROM verification_codes WHERE user_id = ?", user_id);
              !dropped) {
            return dropped.error();
          }
        }
      } else {
        NewUser fresh;
        fresh.email = email;
        fresh.first_name = sign_in.first_name;
        fresh.last_name = sign_in.last_name;
        fresh.verified = true;
        auto created = insert_user(*connection, fresh, random_id(), now, email);
        if (!created) {
          return created.error();
        }
        user_id = created->id;
      }
      if (auto link = execute(*connection,
                              "INSERT INTO external_accounts (provider, email, user_id, name, "
                              "created_at, last_used_at) VALUES (?, ?, ?, ?, ?, ?)",
                              sign_in.provider, email, user_id, sign_in.name, now, now);
          !link) {
        return link.error();
      }
    }
    // Read again at the end because the branches above hold only an id, or a User loaded before
    // its verified flag and password were changed. The caller thus gets the row as this
    // transaction leaves it.
    auto user = query_one<User>(
        *connection, "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?",
        [](const sqlite::Statement& row) { return read_user(row); }, user_id);
    if (!user) {
      return user.error();
    }
    if (!*user) {
      return make_error("the linked user does not exist");
    }
    return std::move(**user);
  });
}

Result<std::vector<ExternalAccount>> Storage::list_external_accounts(const std::string& user_id) {
  auto connection = pool_->acquire();
  // Ties on last_used_at are ordered by provider. The lambda fills ExternalAccount by position, so
  // the column list and the struct's field order have to change together.
  return query_all<ExternalAccount>(
      *connection,
      "SELECT provider, email, name, user_id, last_used_at FROM external_accounts "
      "WHERE user_id = ? ORDER BY last_used_at DESC, provider",
      [](const sqlite::Statement& row) {
        return ExternalAccount{row.column_text(0), row.column_text(1), row.column_text(2),
                               row.column_text(3), row.column_text(4)};
      },
      user_id);
}

}  // namespace ostrel::service
