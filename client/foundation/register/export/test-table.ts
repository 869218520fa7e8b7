// A headless table with the row models the register uses, for tests of the parts that read one.

import { createTable, type ColumnDef, type Table, type TableOptions, type TableState } from '@tanstack/table-core';
import { registerRowModels } from '../setup';

export function testTable<Row>(
  data: Row[],
  columns: ColumnDef<Row, any>[],
  initial: Partial<TableState> = {},
  options: Partial<TableOptions<Row>> = {}
): Table<Row> {
  const table = createTable<Row>({
    data,
    columns,
    ...registerRowModels<Row>(),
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
