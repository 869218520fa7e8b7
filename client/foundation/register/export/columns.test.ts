import { describe, expect, it } from 'vitest';
import type { ColumnDef } from '@tanstack/table-core';
import { asDate, exportColumns, exportRows } from './columns';
import { testTable } from './test-table';

interface Firm {
  id: number;
  name: string;
  city: string;
  staff: number;
}

const firms: Firm[] = [
  { id: 1, name: 'Acme', city: 'Sydney', staff: 12 },
  { id: 2, name: 'Brick & Co', city: 'Perth', staff: 4 },
  { id: 3, name: 'Crane Hire', city: 'Sydney', staff: 30 },
  { id: 4, name: 'Dig Works', city: 'Perth', staff: 7 },
  { id: 5, name: 'Electrics', city: 'Hobart', staff: 2 }
];

const columns: ColumnDef<Firm, any>[] = [
  { id: 'select', header: () => 'checkbox' },
  { accessorKey: 'name', header: 'Organisation' },
  { accessorKey: 'city', header: () => 'City', meta: { displayName: 'Town' } },
  { accessorKey: 'staff', header: () => 'Staff', meta: { label: 'Head count' } },
  { accessorKey: 'id', header: '  ', meta: { displayName: 'Number' } },
  { id: 'contactName', accessorFn: () => null },
  { id: 'actions', header: 'Actions' }
];

describe('what an export holds', () => {
  it('names each column by its header text, else meta displayName, else meta label, else its id', () => {
    expect(exportColumns(testTable(firms, columns))).toEqual([
      { id: 'name', header: 'Organisation' },
      { id: 'city', header: 'Town' },
      { id: 'staff', header: 'Head count' },
      { id: 'id', header: 'Number' },
      { id: 'contactName', header: 'contactName' }
    ]);
  });

  it('leaves out hidden columns and the select and actions columns', () => {
    const table = testTable(firms, columns, { columnVisibility: { city: false, id: false } });
    expect(exportColumns(table).map((column) => column.id)).toEqual(['name', 'staff', 'contactName']);
  });

  it('takes every filtered row from all pages, in the sorted order, with raw values', () => {
    const table = testTable(firms, columns, {
      columnFilters: [{ id: 'city', value: 'y' }],
      sorting: [{ id: 'staff', desc: true }],
      pagination: { pageIndex: 0, pageSize: 1 },
      columnVisibility: { id: false, contactName: false }
    });
    expect(table.getRowModel().rows).toHaveLength(1);
    expect(exportRows(table)).toEqual([
      ['Crane Hire', 'Sydney', 30],
      ['Acme', 'Sydney', 12]
    ]);
  });

  it.each(['reorder', 'remove'] as const)(
    'lists grouped tables record by record, the grouped column first, collapsed groups included (%s mode)',
    (groupedColumnMode) => {
      const table = testTable(
        firms,
        columns,
        {
          grouping: ['city'],
          sorting: [{ id: 'city', desc: false }],
          expanded: {},
          columnVisibility: { id: false, contactName: false, staff: false }
        },
        { groupedColumnMode }
      );
      expect(exportColumns(table).map((column) => column.header)).toEqual(['Town', 'Organisation']);
      expect(exportRows(table)).toEqual([
        ['Hobart', 'Electrics'],
        ['Perth', 'Brick & Co'],
        ['Perth', 'Dig Works'],
        ['Sydney', 'Acme'],
        ['Sydney', 'Crane Hire']
      ]);
    }
  );
});

describe('date columns in an export', () => {
  it.each([
    ['2026-03-09', new Date(2026, 2, 9)],
    ['2026-03-09T23:30:00.000Z', new Date('2026-03-09T23:30:00.000Z')],
    ['not a date', 'not a date'],
    ['', ''],
    [null, null]
  ])('%j reads as %j', (value, expected) => {
    expect(asDate(value)).toEqual(expected);
  });
});
