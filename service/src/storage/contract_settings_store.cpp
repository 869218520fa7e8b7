// A contract's settings: contacts, compliance requirements, partner policies and the contract's
// own columns, each change with its timeline event.

#include "storage/contract_settings_store.hpp"

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/attachment_sql.hpp"
#include "storage/contract_store.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Column names come from these fixed tables only, never from a request.
std::string_view flag_column(ContractFlagColumn column) {
  // With no default label, a compiler that warns about unhandled enumerators can point at a flag
  // added later without a column. The return after the switch is reached only by a value outside
  // the enumeration.
  switch (column) {
    case ContractFlagColumn::is_private:
      return "is_private";
    case ContractFlagColumn::email_notifications:
      return "email_notifications_enabled";
    case ContractFlagColumn::cross_organisation_access:
      return "cross_organisation_access_enabled";
    case ContractFlagColumn::allow_claiming_unapproved_variations:
      return "allow_claiming_unapproved_variations";
  }
  return "is_private";
}

// The name is joined into the UPDATE text of update_policy, because an SQL placeholder can stand
// for a value but not for a column. Each name must therefore be a column of
// contract_access_policies.
std::string_view policy_column(PolicyColumn column) {
  switch (column) {
    case PolicyColumn::view_financials:
      return "can_view_financials";
    case PolicyColumn::submit_claims:
      return "can_submit_claims";
    case PolicyColumn::submit_variations:
      return "can_submit_variations";
    case PolicyColumn::manage_attachments:
      return "can_manage_attachments";
  }
  return "can_view_financials";
}

// Each slot has its own column in contracts, so setting one template leaves the other two as they
// were.
std::string_view template_column(WorkflowTemplateSlot slot) {
  switch (slot) {
    case WorkflowTemplateSlot::claim:
      return "claim_workflow_template_id";
    case WorkflowTemplateSlot::variation:
      return "variation_workflow_template_id";
    case WorkflowTemplateSlot::execution:
      return "execution_workflow_template_id";
  }
  return "claim_workflow_template_id";
}

// Runs the change, then writes the event when the change touched a row; answers whether it did.
template <class Change>
Result<bool> changed_with_event(sqlite::Connection& connection, const ContractEvent& event,
                                Change change) {
  // The change and insert_event use the same connection, which puts both inside this one
  // transaction. A change that took a second connection from the pool would write outside it.
  return in_write_transaction<bool>(connection, [&]() -> Result<bool> {
    if (auto done = change(); !done) {
      return done.error();
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE only. The count must be read
    // before insert_event runs its own statement, and a change made of several statements is
    // judged by its last one.
    if (connection.changes() == 0) {
      return false;
    }
    if (auto written = ContractStore::insert_event(connection, event); !written) {
      return written.error();
    }
    return true;
  });
}

// Widens a set number to 64 bits and keeps an unset one unset, so a missing payment term does not
// turn into 0: 30 stays 30, nullopt stays nullopt.
std::optional<std::int64_t> wide(const std::optional<int>& value) {
  return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

// Besides moving modified_at, this gives contract_change its proof that the contract exists: the
// UPDATE matches one row for a known id and none for an unknown one.
Result<void> touch(sqlite::Connection& connection, const std::string& contract_id) {
  return execute(connection, "UPDATE contracts SET modified_at = ? WHERE id = ?", now_iso(),
                 contract_id);
}

// A change to the contract's own row: missing contracts are an error, since every caller has
// just found the contract.
template <class Change>
Result<void> contract_change(sqlite::Connection& connection, const std::string& contract_id,
                             const ContractEvent& event, Change change) {
  // For an id that is gone, the touch matches no row, changed_with_event answers false before
  // writing the event, and the check below turns that into an error. Whatever count the caller's
  // own statements left is replaced by the touch's, so an ignored insert among them does no harm.
  auto done = changed_with_event(connection, event, [&]() -> Result<void> {
    if (auto changed = change(); !changed) {
      return changed.error();
    }
    // The touch is the last statement, so a contract that is gone reads as no change.
    return touch(connection, contract_id);
  });
  if (!done) {
    return done.error();
  }
  if (!*done) {
    return make_error("no contract " + contract_id);
  }
  return {};
}

}  // namespace

// Only a reference to the pool is kept, so the pool has to outlive this store. Each method borrows
// one connection and holds it until it returns.
ContractSettingsStore::ContractSettingsStore(Storage& storage) : pool_(storage.connection_pool()) {}

// The new row gets a fresh random id on each call, so a repeat is recognised by the table's other
// uniqueness rules. An ignored insert counts zero rows, which gives false and no timeline event.
// The contract's modified_at is not touched here.
Result<bool> ContractSettingsStore::add_contact(const std::string& contract_id,
                                                const std::string& organisation_member_id,
                                                const std::string& user_id,
                                                const ContractEvent& event) {
  auto connection = pool_.acquire();
  return changed_with_event(*connection, event, [&]() {
    return execute(*connection,
                   "INSERT OR IGNORE INTO contract_contacts (id, contract_id, "
                   "organisation_member_id, user_id, created_at) VALUES (?, ?, ?, ?, ?)",
                   random_id(), contract_id, organisation_member_id, user_id, now_iso());
  });
}

// Both ids must match, so a contact id belonging to another contract deletes nothing and gives
// false, with no event written. Removing the same contact twice gives true and then false.
Result<bool> ContractSettingsStore::remove_contact(const std::string& contract_id,
                                                   const std::string& contact_id,
                                                   const ContractEvent& event) {
  auto connection = pool_.acquire();
  return changed_with_event(*connection, event, [&]() {
    return execute(*connection, "DELETE FROM contract_contacts WHERE id = ? AND contract_id = ?",
                   contact_id, contract_id);
  });
}

// Works as add_contact does: a requirement the table already holds is ignored, counts zero rows
// and leaves the timeline alone.
Result<bool> ContractSettingsStore::add_compliance(const std::string& contract_id,
                                                   const std::string& compliance_type_id,
                                                   const ContractEvent& event) {
  auto connection = pool_.acquire();
  return changed_with_event(*connection, event, [&]() {
    return execute(*connection,
                   "INSERT OR IGNORE INTO contract_compliance_requirements (id, contract_id, "
                   "compliance_type_id, created_at) VALUES (?, ?, ?, ?)",
                   random_id(), contract_id, compliance_type_id, now_iso());
  });
}

// Takes the id of the requirement row, not of the compliance type, and pairs it with the contract
// so that another contract's requirement stays in place.
Result<bool> ContractSettingsStore::remove_compliance(const std::string& contract_id,
                                                      const std::string& requirement_id,
                                                      const ContractEvent& event) {
  auto connection = pool_.acquire();
  return changed_with_event(*connection, event, [&]() {
    return execute(*connection,
                   "DELETE FROM contract_compliance_requirements WHERE id = ? AND contract_id = ?",
                   requirement_id, contract_id);
  });
}

// SQLite counts the rows an UPDATE matches, even when the stored value is the same. Setting a
// permission to the value it already has therefore gives true and writes an event; false means the
// contract has no policy with that id.
Result<bool> ContractSettingsStore::update_policy(const std::string& contract_id,
                                                  const std::string& policy_id, PolicyColumn column,
                                                  bool value, const ContractEvent& event) {
  auto connection = pool_.acquire();
  return changed_with_event(*connection, event, [&]() {
    return execute(*connection,
                   "UPDATE contract_access_policies SET " + std::string(policy_column(column)) +
                       " = ? WHERE id = ? AND contract_id = ?",
                   value, policy_id, contract_id);
  });
}

Result<void> ContractSettingsStore::set_flag(const std::string& contract_id,
                                             ContractFlagColumn column, bool value,
                                             const std::optional<std::string>& policy_for,
                                             const ContractEvent& event) {
  auto connection = pool_.acquire();
  return contract_change(*connection, contract_id, event, [&]() -> Result<void> {
    // The presence of policy_for alone decides this step; column and value are not looked at, so
    // the caller passes it only when access is being switched on. An existing policy keeps the
    // permissions it has, since the insert is ignored rather than replacing the row.
    if (policy_for) {
      auto created = execute(*connection,
                             "INSERT OR IGNORE INTO contract_access_policies (id, contract_id, "
                             "organisation_id, can_view_financials, can_submit_claims, "
                             "can_submit_variations, can_manage_attachments, created_at) VALUES "
                             "(?, ?, ?, 1, 1, 0, 0, ?)",
                             random_id(), contract_id, *policy_for, now_iso());
      if (!created) {
        return created.error();
      }
    }
    return execute(*connection,
                   "UPDATE contracts SET " + std::string(flag_column(column)) + " = ? WHERE id = ?",
                   value, contract_id);
  });
}

// All four dates are written each time, and an unset one clears its column. To change a single
// date, the caller passes a row that still carries the other three.
Result<void> ContractSettingsStore::update_dates(const ContractRow& row,
                                                 const ContractEvent& event) {
  auto connection = pool_.acquire();
  return contract_change(*connection, row.id, event, [&]() {
    return execute(*connection,
                   "UPDATE contracts SET start_date = ?, execution_date = ?, "
                   "estimated_completion_date = ?, actual_completion_date = ? WHERE id = ?",
                   row.start_date, row.execution_date, row.estimated_completion_date,
                   row.actual_completion_date, row.id);
  });
}

// Writes the retention columns as one set, so a row filled only in part would clear the optional
// values it leaves out. The rates and amounts are passed on as text, without any calculation here.
Result<void> ContractSettingsStore::update_retention(const ContractRow& row,
                                                     const ContractEvent& event) {
  auto connection = pool_.acquire();
  return contract_change(*connection, row.id, event, [&]() {
    return execute(*connection,
                   "UPDATE contracts SET retention_basis = ?, retention_initial_rate = ?, "
                   "retention_max_value = ?, retention_variation_basis = ?, "
                   "retention_variation_initial_rate = ?, retention_variation_max_value = ?, "
                   "retention_release_trigger_min_approval = ?, "
                   "retention_release_trigger_initial_release_amount = ? WHERE id = ?",
                   row.retention_basis, row.retention_initial_rate, row.retention_max_value,
                   row.retention_variation_basis, row.retention_variation_initial_rate,
                   row.retention_variation_max_value, row.retention_release_trigger_min_approval,
                   row.retention_release_trigger_initial_release_amount, row.id);
  });
}

// Has its own transaction instead of contract_change because it has three ordinary outcomes, not
// just success or error. Only done comes with a timeline event. The UPDATE sets modified_at
// itself, so no touch is needed.
Result<DetailsWrite> ContractSettingsStore::update_details(const ContractRow& row,
                                                           const ContractEvent& event) {
  auto connection = pool_.acquire();
  return in_write_transaction<DetailsWrite>(*connection, [&]() -> Result<DetailsWrite> {
    // Leaving out the contract's own id lets it keep its number or change only the letter case,
    // such as con-7 to CON-7, while another contract of the project holding CON-7 blocks it. The
    // check shares the transaction with the UPDATE, so no other writer can take the number in
    // between, and it comes before any write.
    auto taken = query_one<std::int64_t>(
        *connection,
        "SELECT 1 FROM contracts c WHERE c.project_id = ?1 AND c.id <> ?2 AND "
        "c.contract_number = ?3 COLLATE NOCASE",
        [](const sqlite::Statement& found) { return found.column_int(0); }, row.project_id, row.id,
        row.contract_number);
    if (!taken) {
      return taken.error();
    }
    if (*taken) {
      return DetailsWrite::number_taken;
    }
    // Contacts are people of the contracted organisation: whoever was there for another one
    // no longer is.
    auto contacts =
        execute(*connection,
                "DELETE FROM contract_contacts WHERE contract_id = ?1 AND (?2 IS NULL OR "
                "organisation_member_id NOT IN (SELECT id FROM organisation_members WHERE "
                "organisation_id = ?2))",
                row.id, row.contracted_organisation_id);
    // With no contracted organisation the DELETE clears all the contract's contacts; with an
    // unchanged one, its current members stay.
    if (!contacts) {
      return contacts.error();
    }
    auto updated = execute(
        *connection,
        "UPDATE contracts SET title = ?, contract_number = ?, description = ?, "
        "contract_type_id = ?, contract_status_id = ?, contracted_organisation_id = ?, "
        "classification = ?, currency = ?, progress_claim_frequency = ?, payment_terms_days = ?, "
        "payment_terms = ?, warranty_period_months = ?, claim_starting_number = ?, notes = ?, "
        "modified_at = ? WHERE id = ? AND project_id = ?",
        row.title, row.contract_number, row.description, row.contract_type_id,
        row.contract_status_id, row.contracted_organisation_id, row.classification, row.currency,
        row.progress_claim_frequency, wide(row.payment_terms_days), row.payment_terms,
        wide(row.warranty_period_months), wide(row.claim_starting_number), row.notes, now_iso(),
        row.id, row.project_id);
    if (!updated) {
      return updated.error();
    }
    // This count belongs to the UPDATE just above, not to the contacts DELETE, whose zero would
    // only mean that nobody had to go. Zero here means no contract has this id in this project.
    if (connection->changes() == 0) {
      return DetailsWrite::missing;
    }
    if (auto written = ContractStore::insert_event(*connection, event); !written) {
      return written.error();
    }
    return DetailsWrite::done;
  });
}

// Works on a copy and returns it, so the caller gets the id, creation time and position set during
// the insert, while the attachment passed in stays as it was.
Result<Attachment> ContractSettingsStore::add_attachment(const Attachment& attachment,
                                                         const ContractEvent& event) {
  auto connection = pool_.acquire();
  return in_write_transaction<Attachment>(*connection, [&]() -> Result<Attachment> {
    Attachment added = attachment;
    // Carrying forward is a choice made on records only; a contract always stores it off.
    added.carry_forward = false;
    // The position is one past the highest on the record: 0 for the first attachment, or 5 after
    // positions 0, 1 and 4, since gaps are not filled.
    auto inserted = insert_attachment_at_end(*connection, added);
    if (!inserted) {
      return inserted.error();
    }
    if (!*inserted) {
      return make_error("no contract " + added.record_id + " to attach to");
    }
    if (auto written = ContractStore::insert_event(*connection, event); !written) {
      return written.error();
    }
    return added;
  });
}

Result<std::optional<Attachment>> ContractSettingsStore::remove_attachment(
    const std::string& contract_id, const std::string& attachment_id, bool reference,
    const std::function<ContractEvent(const Attachment&)>& event_for) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::optional<Attachment>>(
      *connection, [&]() -> Result<std::optional<Attachment>> {
        // The test on reference_type yields 1 for a reference and 0 for a stored file and is
        // compared with the flag, so an id of the other kind matches nothing. RETURNING hands back
        // the deleted row in the column order read_attachment expects.
        auto removed = query_one<Attachment>(
            *connection,
            "DELETE FROM attachments WHERE id = ? AND record_id = ? AND (reference_type IS NOT "
            "NULL) = ? RETURNING " +
                std::string(kAttachmentColumns),
            read_attachment, attachment_id, contract_id, reference);
        // Covers both a failed statement and an empty result. In either case event_for is not
        // called, as there is no attachment to describe.
        if (!removed || !*removed) {
          return removed;
        }
        // The event is built from the row just deleted, so it can carry details such as the file
        // name that the caller did not have to look up first. The caller's function runs inside
        // the transaction and should stay brief.
        if (auto written = ContractStore::insert_event(*connection, event_for(**removed));
            !written) {
          return written.error();
        }
        return removed;
      });
}

// An unset template_id clears the slot. Setting the template it already has still moves
// modified_at and writes the event.
Result<void> ContractSettingsStore::set_workflow_template(
    const std::string& contract_id, WorkflowTemplateSlot slot,
    const std::optional<std::string>& template_id, const ContractEvent& event) {
  auto connection = pool_.acquire();
  return contract_change(*connection, contract_id, event, [&]() {
    return execute(
        *connection,
        "UPDATE contracts SET " + std::string(template_column(slot)) + " = ? WHERE id = ?",
        template_id, contract_id);
  });
}

}  // namespace ostrel::service
