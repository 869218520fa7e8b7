// What an export holds: the columns the user sees (less the selection and row-action columns) and
// every row that passes the filters, in the order shown, regardless of paging or collapsed groups.

import type { Column, Row, Table } from '@tanstack/table-core';

/** Columns that exist for working with the table on screen and carry no record data. */
export const NOT_EXPORTED = new Set(['select', 'actions']);

export interface ExportColumn {
  id: string;
  header: string;
  /** Date columns often hold ISO text; the file shows them as dates all the same. */
  isDate?: boolean;
}

function nonEmpty(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() ? value : undefined;
}

/** A header given as text is the header; rendered headers fall back to the column's meta, then its id. */
export function exportHeader(column: Column<any, unknown>): string {
  const meta = (column.columnDef.meta ?? {}) as { displayName?: unknown; label?: unknown };
  return nonEmpty(column.columnDef.header) ?? nonEmpty(meta.displayName) ?? nonEmpty(meta.label) ?? column.id;
}

/**
 * The shown columns in their shown order. A table may take grouped columns out of its body (the
 * group rows show their value); a flat file has no group rows, so those columns lead the export.
 */
export function exportColumns(table: Table<any>): ExportColumn[] {
  const shown = table.getVisibleLeafColumns();
  const all = table.getAllFlatColumns();
  const grouped = table
    .getState()
    .grouping.map((id) => all.find((column) => column.id === id))
    .filter((column): column is Column<any, unknown> => !!column && column.getIsVisible() && !shown.includes(column));
  return [...grouped, ...shown]
    .filter((column) => !NOT_EXPORTED.has(column.id))
    .map((column) => {
      const isDate = (column.columnDef.meta as { type?: unknown } | undefined)?.type === 'date';
      return { id: column.id, header: exportHeader(column), ...(isDate ? { isDate } : {}) };
    });
}

/**
 * The filtered record rows in display order. The sorted model's flat list walks groups depth
 * first, so dropping the group rows leaves the records as the grouped table lists them.
 */
export function exportRecords(table: Table<any>): Row<any>[] {
  return table.getSortedRowModel().flatRows.filter((row) => !row.getIsGrouped());
}

/** One array of raw cell values per row, in the order of `columns`. */
export function exportRows(table: Table<any>, columns: ExportColumn[] = exportColumns(table)): unknown[][] {
  return exportRecords(table).map((row) =>
    columns.map((column) => (column.isDate ? asDate(row.getValue(column.id)) : row.getValue(column.id)))
  );
}

const DAY_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** ISO text of a date column as a Date; a date-only value is that calendar day here, never shifted. */
export function asDate(value: unknown): unknown {
  if (typeof value !== 'string' || value === '') return value;
  const day = DAY_ONLY.exec(value);
  const date = day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])) : new Date(value);
  return Number.isNaN(date.getTime()) ? value : date;
}
