// The figures under the contract's schedule: contract works from the lines themselves (a stored
// total is never trusted), the approved variations, and their sum. A viewer who may not see money
// gets no figures at all rather than sums of missing values.

import type { ApprovedVariation, ScheduleLine } from '$commercial/contracts/types';

const usable = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value !== 0;

const cents = (value: number) => Math.round(value * 100) / 100;

/** An item's quantity × rate to the cent; nothing for a section or an empty or zero quantity or rate. */
export function lineWorks(line: Pick<ScheduleLine, 'type' | 'quantity' | 'rate'>): number {
  if (line.type !== 'item' || !usable(line.quantity) || !usable(line.rate)) return 0;
  return cents(line.quantity * line.rate);
}

/** Σ quantity × rate over the items, whatever their stored totals say. */
export function contractWorks(lines: readonly Pick<ScheduleLine, 'type' | 'quantity' | 'rate'>[]): number {
  return cents(lines.reduce((sum, line) => sum + lineWorks(line), 0));
}

/** The service's total of the approved variations, else the sum of the values it listed. */
export function variationsTotal(total: number | null | undefined, variations: readonly ApprovedVariation[]): number {
  if (typeof total === 'number' && Number.isFinite(total)) return total;
  return cents(variations.reduce((sum, variation) => sum + (typeof variation.variationValue === 'number' ? variation.variationValue : 0), 0));
}

export type Tone = 'positive' | 'negative';

/** Additions show green with a "+", reductions red with a minus. */
export const toneOf = (amount: number): Tone => (amount < 0 ? 'negative' : 'positive');

export interface ScheduleFigures {
  works: number;
  variations: number;
  total: number;
  tone: Tone;
}

/** Null when the viewer may not see money. */
export function scheduleFigures(
  lines: readonly ScheduleLine[],
  approvedVariations: readonly ApprovedVariation[],
  approvedVariationsTotal: number | null,
  canViewFinancials: boolean
): ScheduleFigures | null {
  if (!canViewFinancials) return null;
  const works = contractWorks(lines);
  const variations = variationsTotal(approvedVariationsTotal, approvedVariations);
  return { works, variations, total: cents(works + variations), tone: toneOf(variations) };
}

/** "{n} approved variation(s)". */
export const variationCount = (count: number) => `${count} approved variation${count === 1 ? '' : 's'}`;

/**
 * What the schedule save sends: every line with its own fields, `order` as a number and the
 * parent as null at the root; nothing the editor keeps for itself.
 */
export function scheduleBody(lines: readonly ScheduleLine[]): ScheduleLine[] {
  return lines.map((line, position) => {
    const order = Number(line.order);
    return {
      id: line.id,
      type: line.type,
      itemNumber: line.itemNumber,
      parentId: line.parentId ?? null,
      level: line.level,
      budgetCode: line.budgetCode ?? null,
      description: line.description,
      quantity: line.quantity ?? null,
      rate: line.rate ?? null,
      unitOfMeasure: line.unitOfMeasure ?? null,
      totalValue: line.totalValue ?? null,
      taxRateId: line.taxRateId ?? null,
      order: Number.isFinite(order) ? order : position
    };
  });
}
