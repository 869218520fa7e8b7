/*
 * Creates the demo account when it is absent and tells the outcome on a stream. A lookup by email
 * ends the run early; otherwise a random password is hashed and the filled account goes to
 * storage, whose answer decides what is reported. The plain password stays in seed_demo until
 * report prints it, and only its hash goes to storage.
 */
#include "seed/demo_seed.hpp"

#include "access/permission_templates.hpp"
#include "core/passwords.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

void report(DemoSeedOutcome outcome, std::ostream& out, const std::string& password) {
  switch (outcome) {
    case DemoSeedOutcome::created:
      // The flush in std::endl puts the password out at once, which matters because no later start
      // can print it again.
      out << "Demo account: " << kDemoEmail << " / " << password << std::endl;
      break;
    case DemoSeedOutcome::already_exists:
      out << "Demo account already exists: " << kDemoEmail
          << " (its password was printed when it was created)" << std::endl;
      break;
    case DemoSeedOutcome::database_not_empty:
      out << "Demo account not created: the database already holds other accounts" << std::endl;
      break;
  }
}

}  // namespace

Result<void> seed_demo(Storage& storage, std::ostream& out) {
  // Most starts find the account already there: answer those without paying for a hash.
  auto existing = storage.find_user_by_email(std::string(kDemoEmail));
  // An error here means the lookup itself failed; a missing account is a successful result holding
  // an empty optional.
  if (!existing) {
    return existing.error();
  }
  if (*existing) {
    report(DemoSeedOutcome::already_exists, out, {});
    return {};
  }
  const std::string password = random_password();
  auto hash = hash_password(password);
  if (!hash) {
    return hash.error();
  }
  DemoAccount account;
  account.user.email = std::string(kDemoEmail);
  account.user.password_hash = *hash;
  account.user.first_name = "Demo";
  account.user.last_name = "User";
  account.user.verified = true;
  account.user.onboarding_completed = true;
  account.organisation_name = "Demo Organisation";
  account.project_name = "Demo Project";
  account.organisation_template = TemplateKind::administrator;
  account.project_template = TemplateKind::administrator;

  // The storage module checks again inside its transaction, so two starts cannot both seed.
  auto outcome = storage.seed_demo(account);
  if (!outcome) {
    return outcome.error();
  }
  // Storage may still answer already_exists or database_not_empty; report then leaves the new
  // password unprinted, as it belongs to no account.
  report(*outcome, out, password);
  return {};
}

}  // namespace ostrel::service
