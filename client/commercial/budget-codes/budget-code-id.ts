// How other records (procurement packages among them) name a budget code by ids: the cost code id
// and the cost type id. Our ids may contain `-`, so a `-`-joined pair cannot be split by reading it;
// the pair is written with `:`, which no id contains, and an older `-`-joined value is read only by
// finding the one known pair it spells.

export const BUDGET_CODE_ID_SEPARATOR = ':';
const LEGACY_SEPARATOR = '-';

export interface BudgetCodeIds {
  costCodeId: string;
  costTypeId: string;
}

export interface KnownIds {
  costCodeIds: Iterable<string>;
  costTypeIds: Iterable<string>;
}

const usable = (id: string) => id.length > 0 && !id.includes(BUDGET_CODE_ID_SEPARATOR);

/** The stored form of the pair; refused (throws) for ids that could not be read back. */
export function formatBudgetCodeId(ids: BudgetCodeIds): string {
  if (!usable(ids.costCodeId) || !usable(ids.costTypeId)) {
    throw new Error(`A budget code id needs two non-empty ids without "${BUDGET_CODE_ID_SEPARATOR}"`);
  }
  return `${ids.costCodeId}${BUDGET_CODE_ID_SEPARATOR}${ids.costTypeId}`;
}

/**
 * The pair a stored value names, or null. A `-`-joined value (written before the separator
 * changed) is read only when exactly one known cost code and cost type spell it; without the
 * known ids, or when two pairs spell it, it stays unread rather than guessed.
 */
export function parseBudgetCodeId(value: string | null | undefined, known?: KnownIds): BudgetCodeIds | null {
  if (!value) return null;
  const at = value.indexOf(BUDGET_CODE_ID_SEPARATOR);
  if (at >= 0) {
    const ids = { costCodeId: value.slice(0, at), costTypeId: value.slice(at + 1) };
    return usable(ids.costCodeId) && usable(ids.costTypeId) ? ids : null;
  }
  return known ? readLegacy(value, known) : null;
}

function readLegacy(value: string, known: KnownIds): BudgetCodeIds | null {
  const typeIds = new Set(known.costTypeIds);
  let found: BudgetCodeIds | null = null;
  for (const costCodeId of new Set(known.costCodeIds)) {
    if (!costCodeId || !value.startsWith(costCodeId + LEGACY_SEPARATOR)) continue;
    const costTypeId = value.slice(costCodeId.length + LEGACY_SEPARATOR.length);
    if (!typeIds.has(costTypeId)) continue;
    if (found) return null;
    found = { costCodeId, costTypeId };
  }
  return found;
}
