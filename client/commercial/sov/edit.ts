// One line edited in place: its draft as typed, checked and turned back into a line, and the
// blank line that "Add Item" and "Add Section" start from.

import { randomId } from '$foundation/api/ids';
import { nextItemNumber } from './numbering';
import { levelIn } from './moves';
import { childrenOf, orderOf, type ParentKey, type TreeIndex } from './tree';
import { lineTotal } from './totals';
import type { LineType, ScheduleLine, TaxRate } from './types';

export interface LineDraft {
  itemNumber: string;
  description: string;
  quantity: string;
  unitOfMeasure: string;
  rate: string;
}

export type DraftErrors = Partial<Record<keyof LineDraft, string>>;

export const DESCRIPTION_REQUIRED = 'Description is required';
export const NOT_A_NUMBER = 'Enter a number';

const plainNumber = (value: number | null | undefined) => (typeof value === 'number' && Number.isFinite(value) ? String(value) : '');

export function draftOf(line: ScheduleLine): LineDraft {
  return {
    itemNumber: line.itemNumber ?? '',
    description: line.description ?? '',
    quantity: plainNumber(line.quantity),
    unitOfMeasure: line.unitOfMeasure ?? '',
    rate: plainNumber(line.rate)
  };
}

/** A typed number, thousands separators and a currency sign allowed; empty is no value. */
export function readEntry(text: string): number | null | undefined {
  const cleaned = text.replace(/[\s,$]/g, '');
  if (cleaned === '') return null;
  const value = Number(cleaned);
  return Number.isFinite(value) ? value : undefined;
}

export type DraftOutcome = { ok: true; line: ScheduleLine } | { ok: false; errors: DraftErrors };

export function applyDraft(line: ScheduleLine, draft: LineDraft): DraftOutcome {
  const errors: DraftErrors = {};
  const description = draft.description.trim();
  if (!description) errors.description = DESCRIPTION_REQUIRED;
  const next: ScheduleLine = { ...line, itemNumber: draft.itemNumber.trim(), description };
  if (line.type === 'item') {
    const quantity = readEntry(draft.quantity);
    const rate = readEntry(draft.rate);
    if (quantity === undefined) errors.quantity = NOT_A_NUMBER;
    if (rate === undefined) errors.rate = NOT_A_NUMBER;
    next.quantity = quantity ?? null;
    next.rate = rate ?? null;
    next.unitOfMeasure = draft.unitOfMeasure.trim() || null;
    next.totalValue = lineTotal(next.quantity, next.rate);
  }
  return Object.keys(errors).length ? { ok: false, errors } : { ok: true, line: next };
}

/** A new, empty line at the end of `parent`, numbered after its siblings. */
export function createLine(
  index: TreeIndex,
  type: LineType,
  parent: ParentKey,
  taxRates: readonly TaxRate[],
  id: string = randomId()
): ScheduleLine {
  const siblings = childrenOf(index, parent);
  const order = siblings.length ? siblings.reduce((highest, line) => Math.max(highest, orderOf(line)), -Infinity) + 1 : 0;
  const line: ScheduleLine = {
    id,
    type,
    parentId: parent,
    itemNumber: nextItemNumber(index, parent),
    description: '',
    level: levelIn(index, parent),
    order,
    quantity: null,
    rate: null,
    unitOfMeasure: null,
    totalValue: null,
    budgetCode: null,
    taxRateId: null
  };
  if (type === 'item') line.taxRateId = taxRates.find((rate) => rate.isDefault)?.id ?? null;
  return line;
}
