import { describe, expect, it } from 'vitest';
import type { TableState } from '@tanstack/table-core';
import { testTable } from '../export/test-table';
import { configFromState, stateFromConfig } from './config';

const rows = [{ name: 'Acme', status: 'open' }];
const columns = [{ accessorKey: 'name' }, { accessorKey: 'status' }];

function stateWith(parts: Partial<TableState>): TableState {
  return testTable(rows, columns, parts).getState();
}

describe('saved view configuration', () => {
  it('saves an empty config when only a search text is in effect', () => {
    expect(configFromState(stateWith({ globalFilter: 'pump', pagination: { pageIndex: 3, pageSize: 100 } }))).toEqual({});
  });

  it('keeps each part that holds something, and only the parts the service accepts', () => {
    const state = stateWith({
      sorting: [{ id: 'name', desc: true }],
      columnFilters: [
        { id: 'status', value: ['open', 'a,b'] },
        { id: 'name', value: undefined }
      ],
      grouping: ['status'],
      columnVisibility: { name: false, status: true },
      expanded: true,
      rowSelection: { 0: true }
    });
    expect(configFromState(state)).toEqual({
      sorting: [{ id: 'name', desc: true }],
      columnFilters: [{ id: 'status', value: ['open', 'a,b'] }],
      grouping: ['status'],
      columnVisibility: { name: false, status: true }
    });
  });

  it('leaves out empty parts one by one', () => {
    expect(configFromState({ sorting: [{ id: 'name', desc: false }], columnFilters: [], grouping: [], columnVisibility: {} })).toEqual({
      sorting: [{ id: 'name', desc: false }]
    });
    expect(configFromState({ columnVisibility: { status: false } })).toEqual({ columnVisibility: { status: false } });
  });

  it('copies the values, so later changes to the table do not change a saved config', () => {
    const range = [100, 500];
    const config = configFromState({ columnFilters: [{ id: 'value', value: range }] });
    range[0] = 0;
    expect(config.columnFilters).toEqual([{ id: 'value', value: [100, 500] }]);
  });

  it('sets every part a view does not hold to empty, and ignores shapes it cannot use', () => {
    expect(stateFromConfig({ grouping: ['status'] })).toEqual({ sorting: [], columnFilters: [], grouping: ['status'], columnVisibility: {} });
    expect(stateFromConfig(null)).toEqual({ sorting: [], columnFilters: [], grouping: [], columnVisibility: {} });
    expect(
      stateFromConfig({ sorting: 'name', columnFilters: [{ value: 1 }, { id: 'a', value: 2 }], grouping: [1, 'b'], columnVisibility: { a: 'no', b: false } })
    ).toEqual({ sorting: [], columnFilters: [{ id: 'a', value: 2 }], grouping: ['b'], columnVisibility: { b: false } });
  });
});
