// The actions on the selected items: one set of changes for all of them, a move together, or
// removal. Sections are never selected, and neither are lines a claim uses.

import { relocateMany, type Removal } from './moves';
import { buildIndex, childrenOf, type ParentKey, type TreeIndex } from './tree';
import { lineTotal } from './totals';
import type { ScheduleLine } from './types';

/** What a bulk edit changes; a field left undefined keeps each item's own value. */
export interface BulkChanges {
  quantity?: number;
  unitOfMeasure?: string;
  budgetCode?: string;
  /** Null takes the tax rate off. */
  taxRateId?: string | null;
  /** The section to move the items into; null is the root. */
  target?: ParentKey;
}

function editable(index: TreeIndex, locked: ReadonlySet<string>, selected: Iterable<string>): Set<string> {
  const ids = new Set<string>();
  for (const id of selected) {
    const line = index.byId.get(id);
    if (line && line.type === 'item' && !locked.has(id)) ids.add(id);
  }
  return ids;
}

export function applyBulkEdit(
  lines: readonly ScheduleLine[],
  index: TreeIndex,
  locked: ReadonlySet<string>,
  selected: Iterable<string>,
  changes: BulkChanges
): ScheduleLine[] {
  const ids = editable(index, locked, selected);
  let next = lines.map((line) => {
    if (!ids.has(line.id)) return line;
    const changed: ScheduleLine = { ...line };
    if (changes.quantity !== undefined) changed.quantity = changes.quantity;
    if (changes.unitOfMeasure !== undefined) changed.unitOfMeasure = changes.unitOfMeasure;
    if (changes.budgetCode !== undefined) changed.budgetCode = changes.budgetCode;
    if (changes.taxRateId !== undefined) changed.taxRateId = changes.taxRateId;
    const total = lineTotal(changed.quantity, changed.rate);
    if (total !== null) changed.totalValue = total;
    return changed;
  });
  if (changes.target !== undefined) {
    const target = changes.target;
    // Items already in the target section keep their places; the others join its end.
    const moving = [...ids].filter((id) => (index.parentOf.get(id) ?? null) !== target);
    const moved = buildIndex(next);
    next = relocateMany(next, moved, locked, moving, target, childrenOf(moved, target).length);
  }
  return next;
}

export function bulkMove(
  lines: readonly ScheduleLine[],
  index: TreeIndex,
  locked: ReadonlySet<string>,
  selected: Iterable<string>,
  target: ParentKey,
  position: number
): ScheduleLine[] {
  return relocateMany(lines, index, locked, editable(index, locked, selected), target, position);
}

export function bulkDelete(lines: readonly ScheduleLine[], index: TreeIndex, locked: ReadonlySet<string>, selected: Iterable<string>): Removal {
  const ids = editable(index, locked, selected);
  return { lines: lines.filter((line) => !ids.has(line.id)), removed: [...ids] };
}
