// The column definition every register gives the table: a table-core column plus what the table
// needs to know about the values it holds (how to filter them, how to name them).

import type { ColumnDef, RowData } from '@tanstack/table-core';
import type { Component } from 'svelte';

export type RegisterColumnType = 'text' | 'multiOption' | 'date' | 'number';

export interface RegisterColumnMeta<TData = unknown> {
  /** Chooses the filter editor and how the address value is read back. */
  type?: RegisterColumnType;
  /** The column's name in filter and visibility menus when its header is not plain text. */
  displayName?: string;
  /** A further fallback name (exports read it after `displayName`). */
  label?: string;
  icon?: Component<{ size?: number; 'aria-hidden'?: boolean | 'true' | 'false' }>;
  /** The cell holds several values; `getDisplayValues` names each of them. */
  isMultiValue?: boolean;
  getDisplayValues?: (row: TData) => string[];
  /**
   * What the search box matches when this is the search column, in place of its display text
   * (a register whose search spans several fields names them here).
   */
  getSearchText?: (row: TData) => string;
}

declare module '@tanstack/table-core' {
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  interface ColumnMeta<TData extends RowData, TValue> extends RegisterColumnMeta<TData> {}
}

/** A register's column: a table-core column definition whose `meta` the table understands. */
// `any` for the value type: a register's columns hold values of different types in one list.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type RegisterColumn<Row> = ColumnDef<Row, any> & { meta?: RegisterColumnMeta<Row> };

/** Columns the table owns rather than the register: never filtered, exported or hidden. */
export const SELECT_COLUMN = 'select';
export const ACTIONS_COLUMN = 'actions';

/** The id table-core gives a column: its `id`, else its accessor key (dots become underscores). */
export function columnId<Row>(column: RegisterColumn<Row>): string {
  if (typeof column.id === 'string' && column.id) return column.id;
  const key = (column as { accessorKey?: unknown }).accessorKey;
  if (typeof key === 'string') return key.replaceAll('.', '_');
  if (typeof column.header === 'string') return column.header;
  return '';
}
