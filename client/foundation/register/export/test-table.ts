// A headless table with the row models the register uses, for tests of the parts that read one.

import {
  createTable,
  getCoreRowModel,
  getExpandedRowModel,
  getFilteredRowModel,
  getGroupedRowModel,
  getPaginationRowModel,
  getSortedRowModel,
  type ColumnDef,
  type Table,
  type TableOptions,
  type TableState
} from '@tanstack/table-core';

export function testTable<Row>(
  data: Row[],
  columns: ColumnDef<Row, any>[],
  initial: Partial<TableState> = {},
  options: Partial<TableOptions<Row>> = {}
): Table<Row> {
  const table = createTable<Row>({
    data,
    columns,
    getCoreRowModel: getCoreRowModel(),
    getFilteredRowModel: getFilteredRowModel(),
    getGroupedRowModel: getGroupedRowModel(),
    getSortedRowModel: getSortedRowModel(),
    getExpandedRowModel: getExpandedRowModel(),
    getPaginationRowModel: getPaginationRowModel(),
    state: {},
    onStateChange: () => {},
    renderFallbackValue: null,
    ...options
  });
  let state: TableState = { ...table.initialState, ...initial };
  const sync = () =>
    table.setOptions((previous) => ({
      ...previous,
      state,
      onStateChange: (updater) => {
        state = typeof updater === 'function' ? updater(state) : updater;
        sync();
      }
    }));
  sync();
  return table;
}
