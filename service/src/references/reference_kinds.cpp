/*
 * Holds the fixed table that ties a reference type to its record kind, permission module, view
 * code and describing function, and looks entries up by type. The table is constexpr with static
 * lifetime, so the span and the pointers handed out stay valid and need no freeing. The resolver
 * takes its permission check, kind check and description from the entry it finds here.
 */
#include "references/reference_kinds.hpp"

#include <array>

#include "contracts/contract_references.hpp"
#include "references/document_references.hpp"

namespace ostrel::service {

namespace {

// An entry with an empty record kind and no describe function fails has_records, so references of
// its type resolve as missing. Only contract sets a visibility check beyond the view code.
constexpr std::array kReferenceKinds = {
    ReferenceKind{"document", "document", "documents", "can_view_documents", describe_document},
    ReferenceKind{"whiteboard", "", "whiteboard", "can_view_whiteboards"},
    ReferenceKind{"contract", "contract", "contracts", "can_view_contracts", describe_contract,
                  contract_reference_visible},
    ReferenceKind{"meeting", "", "meetings", "can_view_meetings"},
    ReferenceKind{"observation", "", "observations", "can_view_observations"},
    ReferenceKind{"mail", "", "mail", "can_view_mail"},
    ReferenceKind{"submittal", "", "submittals", "can_view_submittals"},
    ReferenceKind{"incident", "", "incidents", "can_view_incidents"},
    ReferenceKind{"inspection", "", "inspections", "can_view_inspections"},
    ReferenceKind{"permit", "", "permits", "can_view_permits"},
    ReferenceKind{"method_statement", "", "method_statements", "can_view_method_statements"},
    ReferenceKind{"induction", "", "inductions", "can_view_inductions"},
    ReferenceKind{"sds", "", "sds", "can_view_sds"},
    ReferenceKind{"equipment", "", "equipment", "can_view_equipment"},
    ReferenceKind{"booking", "", "bookings", "can_view_bookings"},
    ReferenceKind{"site_message", "", "site_messages", "can_view_site_messages"},
    ReferenceKind{"site_diary", "", "site_diary", "can_view_site_diary"},
    ReferenceKind{"project-photo", "", "photos", "can_view_photos"},
    ReferenceKind{"procurement", "", "procurement", "can_view_procurement"},
};

}  // namespace

std::span<const ReferenceKind> reference_kinds() { return kReferenceKinds; }

// The match is exact, case included, so "Document" finds nothing and gives null.
const ReferenceKind* find_reference_kind(std::string_view type) {
  for (const ReferenceKind& kind : kReferenceKinds) {
    if (kind.type == type) {
      return &kind;
    }
  }
  return nullptr;
}

}  // namespace ostrel::service
