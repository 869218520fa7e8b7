// How the register's columns and options are handed to table-core: each column gets the filter
// function its type needs, option counts and numeric bounds are taken over all loaded rows, and
// the search box filters only the search column.

import {
  getCoreRowModel,
  getExpandedRowModel,
  getFilteredRowModel,
  getGroupedRowModel,
  getPaginationRowModel,
  getSortedRowModel,
  memo,
  type Column,
  type FilterFn,
  type Row,
  type Table,
  type TableOptions
} from '@tanstack/table-core';
import { SELECT_COLUMN, columnId, type RegisterColumn, type RegisterColumnMeta } from './columns';
import { numericBounds, optionCounts, registerFilterFn } from './filters';
import { displayValues } from './values';

/** The value a column reads from a row, without a table (for judging the first row). */
export function readColumnValue<Row>(column: RegisterColumn<Row>, row: Row): unknown {
  const accessorFn = (column as { accessorFn?: (row: Row, index: number) => unknown }).accessorFn;
  if (typeof accessorFn === 'function') return accessorFn(row, 0);
  const key = (column as { accessorKey?: unknown }).accessorKey;
  if (typeof key !== 'string' || row === null || typeof row !== 'object') return undefined;
  if (Object.hasOwn(row, key)) return (row as Record<string, unknown>)[key];
  let value: unknown = row;
  for (const part of key.split('.')) value = value && typeof value === 'object' ? (value as Record<string, unknown>)[part] : undefined;
  return value;
}

/** A column holds numbers when it says so, or when the first row's value is a number. */
export function isNumericColumn<Row>(column: RegisterColumn<Row>, firstRow: Row | undefined): boolean {
  if (column.meta?.type === 'number') return true;
  return firstRow !== undefined && typeof readColumnValue(column, firstRow) === 'number';
}

const selectColumn = { id: SELECT_COLUMN, enableSorting: false, enableHiding: false, enableColumnFilter: false, enableGlobalFilter: false, enableGrouping: false };

/** The columns as table-core gets them: the selection column first when rows can be selected. */
export function prepareColumns<Row>(columns: readonly RegisterColumn<Row>[], selectable: boolean): RegisterColumn<Row>[] {
  const prepared = columns
    .filter((column) => columnId(column) !== SELECT_COLUMN)
    .map((column) => (column.filterFn ? column : ({ ...column, filterFn: registerFilterFn<Row>(column.meta) } as RegisterColumn<Row>)))
    // ISO dates and Date objects both order correctly by plain comparison; the automatic choice
    // takes ISO text for mixed text and sorts it several times slower.
    .map((column) =>
      column.meta?.type === 'date' && !('sortingFn' in column) ? ({ ...column, sortingFn: 'basic' } as RegisterColumn<Row>) : column
    );
  return selectable ? [selectColumn as RegisterColumn<Row>, ...prepared] : prepared;
}

/** The column's display values for a row (the register's own for multi-value cells). */
export function rowDisplayValues<TData>(row: Row<TData>, column: Column<TData, unknown>): string[] {
  return displayValues(row.original, row.getValue(column.id), column.columnDef.meta);
}

const searchText = new WeakMap<object, string>();

/** The search box's filter: the search column's display text contains the typed text, any case. */
export function searchFilterFn<TData>(metaOf: (id: string) => RegisterColumnMeta<TData> | undefined): FilterFn<TData> {
  const filter: FilterFn<TData> = (row, id, needle: unknown) => {
    if (typeof needle !== 'string' || needle === '') return true;
    // The lower-cased text is kept per row so each keystroke costs one `includes` a row.
    let text = searchText.get(row);
    if (text === undefined) {
      const meta = metaOf(id);
      text = (meta?.getSearchText ? meta.getSearchText(row.original) : displayValues(row.original, row.getValue(id), meta).join('\n')).toLowerCase();
      searchText.set(row, text);
    }
    return text.includes(needle);
  };
  filter.resolveFilterValue = (value: unknown) => (typeof value === 'string' ? value.trim().toLowerCase() : '') as never;
  return filter;
}

/** The row models a register derives, in the order it renders them. */
export function registerRowModels<TData>(): Pick<
  TableOptions<TData>,
  | 'getCoreRowModel'
  | 'getFilteredRowModel'
  | 'getSortedRowModel'
  | 'getGroupedRowModel'
  | 'getExpandedRowModel'
  | 'getPaginationRowModel'
> {
  return {
    getCoreRowModel: getCoreRowModel(),
    getFilteredRowModel: getFilteredRowModel(),
    getSortedRowModel: getSortedRowModel(),
    getGroupedRowModel: getGroupedRowModel(),
    getExpandedRowModel: getExpandedRowModel(),
    getPaginationRowModel: getPaginationRowModel()
  };
}

/** The table-core options every register shares. */
export function registerTableOptions<TData>(
  searchColumn: () => string | undefined,
  currentTable: () => Table<TData>
): Partial<TableOptions<TData>> & Pick<TableOptions<TData>, 'getCoreRowModel'> {
  return {
    ...registerRowModels<TData>(),
    // Option counts and numeric bounds are over all loaded rows, not what other filters left.
    getFacetedRowModel: (table) => () => table.getPreFilteredRowModel(),
    getFacetedUniqueValues: (table, id) =>
      memo(
        () => [table.getColumn(id)?.getFacetedRowModel()],
        (model) => {
          const column = table.getColumn(id);
          if (!model || !column) return new Map<string, number>();
          const counts = optionCounts(model.flatRows, (row) => rowDisplayValues(row, column));
          return new Map(counts.map((option) => [option.value, option.count]));
        },
        { key: `facetedUniqueValues_${id}`, debug: () => false }
      ),
    getFacetedMinMaxValues: (table, id) =>
      memo(
        () => [table.getColumn(id)?.getFacetedRowModel()],
        (model) => (model ? (numericBounds(model.flatRows, (row) => row.getValue(id)) ?? undefined) : undefined),
        { key: `facetedMinMaxValues_${id}`, debug: () => false }
      ),
    globalFilterFn: searchFilterFn<TData>((id) => currentTable().getColumn(id)?.columnDef.meta),
    getColumnCanGlobalFilter: (column) => column.id === searchColumn(),
    // Grouped columns leave the body: their value heads the group row instead.
    groupedColumnMode: 'remove',
    // The table moves to the first page itself when filters change, and keeps the page the
    // address asked for while the rows load.
    autoResetPageIndex: false,
    autoResetExpanded: false,
    getRowId: (row, index, parent) => {
      const id = (row as { id?: unknown })?.id;
      const own = typeof id === 'string' || typeof id === 'number' ? String(id) : String(index);
      return parent ? `${parent.id}.${own}` : own;
    }
  };
}
