// Money on the schedule: an item's total, and each section's sum of the items below it.

import type { TreeIndex } from './tree';
import type { ScheduleLine } from './types';

const present = (value: number | null | undefined): value is number => typeof value === 'number' && Number.isFinite(value);

/** Quantity × rate when both are present, else no total. */
export function lineTotal(quantity: number | null | undefined, rate: number | null | undefined): number | null {
  return present(quantity) && present(rate) ? quantity * rate : null;
}

/** Each section's sum of `totalValue` over all items below it, at any depth. */
export function sectionTotals(index: TreeIndex): Map<string, number> {
  const totals = new Map<string, number>();
  for (const line of index.ordered) if (line.type === 'section') totals.set(line.id, 0);
  for (const line of index.ordered) {
    if (line.type !== 'item' || !present(line.totalValue)) continue;
    let parent = index.parentOf.get(line.id) ?? null;
    while (parent !== null) {
      totals.set(parent, (totals.get(parent) ?? 0) + line.totalValue);
      parent = index.parentOf.get(parent) ?? null;
    }
  }
  return totals;
}

/** The schedule's total: every item once, wherever it sits. */
export function scheduleTotal(lines: readonly ScheduleLine[]): number {
  let total = 0;
  for (const line of lines) if (line.type === 'item' && present(line.totalValue)) total += line.totalValue;
  return total;
}

// Sums of fractional amounts that cancel out leave a trace of rounding error, not money.
const NOTHING = 1e-9;

/** A section shows its sum whenever it is not zero; omissions can make it negative. */
export function showsSectionTotal(total: number | undefined): boolean {
  return total !== undefined && Number.isFinite(total) && Math.abs(total) >= NOTHING;
}
