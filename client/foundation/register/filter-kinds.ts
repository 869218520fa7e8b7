// Which editor a column's filter uses and how an active filter reads in its chip.

import type { Column } from '@tanstack/table-core';
import { ACTIONS_COLUMN, SELECT_COLUMN } from './columns';
import { formatNumericBound, isNumericRange, isoToDay, toNumber } from './filters';
import { formatDay } from '$foundation/context/dates';

export type FilterKind = 'option' | 'date' | 'number';

export function filterKind<Row>(column: Column<Row, unknown>): FilterKind {
  const type = column.columnDef.meta?.type;
  if (type === 'date') return 'date';
  if (type === 'number') return 'number';
  if (type === 'multiOption' || type === 'text') return 'option';
  const first = column.getFacetedRowModel().flatRows[0];
  return first && typeof first.getValue(column.id) === 'number' ? 'number' : 'option';
}

/** Columns a user may filter: those with values, never the table's own selection or actions. */
export function filterableColumns<Row>(columns: Column<Row, unknown>[]): Column<Row, unknown>[] {
  return columns.filter((column) => column.id !== SELECT_COLUMN && column.id !== ACTIONS_COLUMN && column.getCanFilter());
}

const MAX_LISTED = 2;

/** "open, closed", "open, closed +2", "100 – 500", "3 Mar 2026 – 9 Mar 2026". */
export function filterSummary(columnId: string, kind: FilterKind, value: unknown): string {
  if (kind === 'date' && Array.isArray(value) && value.length === 2) {
    const [from, to] = value.map((bound) => formatDay(isoToDay(String(bound))) ?? String(bound));
    return `${from} – ${to}`;
  }
  if (isNumericRange(value) || (kind === 'number' && Array.isArray(value) && value.length === 2)) {
    const [min, max] = (value as unknown[]).map((bound) => toNumber(bound) ?? 0);
    return `${formatNumericBound(columnId, min)} – ${formatNumericBound(columnId, max)}`;
  }
  const list = (Array.isArray(value) ? value : [value]).map(String);
  const shown = list.slice(0, MAX_LISTED).join(', ');
  return list.length > MAX_LISTED ? `${shown} +${list.length - MAX_LISTED}` : shown;
}
