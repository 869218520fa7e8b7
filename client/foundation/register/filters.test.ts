import type { Table } from '@tanstack/table-core';
import { afterEach, describe, expect, it } from 'vitest';
import type { RegisterColumn } from './columns';
import { testTable } from './export/test-table';
import { dateRangeBounds, dayToIso, formatBytes, formatNumericBound, registerFilterFn, toggleOption } from './filters';
import { prepareColumns, registerTableOptions } from './setup';
import { displayValue } from './values';

// Node reads TZ again whenever it changes, so one run covers zones on both sides of UTC.
const environment = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const zone = environment.TZ;

interface Firm {
  id: string;
  name: string;
  trades: string[];
  lead: { firstName: string; lastName: string } | null;
  size: number;
  created: string;
}

const firms: Firm[] = [
  { id: 'a', name: 'Acme', trades: ['Electrical', 'Civil'], lead: { firstName: 'Ana', lastName: 'Lee' }, size: 10, created: '2026-03-01' },
  { id: 'b', name: 'Bolt', trades: ['Electrical'], lead: null, size: 2048, created: '2026-03-05T23:30:00+11:00' },
  { id: 'c', name: 'Crane', trades: ['Civil', 'Civil'], lead: { firstName: 'Ana', lastName: 'Lee' }, size: 5_000_000, created: '2026-03-06T00:00:00+11:00' }
];

const columns: RegisterColumn<Firm>[] = [
  { accessorKey: 'name', header: 'Name', meta: { type: 'text' } },
  { accessorKey: 'trades', header: 'Trades', meta: { type: 'multiOption', isMultiValue: true, getDisplayValues: (row) => row.trades } },
  { accessorKey: 'lead', header: 'Lead' },
  { accessorKey: 'size', header: 'Size', meta: { type: 'number' } },
  { accessorKey: 'created', header: 'Created', meta: { type: 'date' } }
];

function tableOf(columnFilters: { id: string; value: unknown }[] = [], globalFilter = ''): Table<Firm> {
  const table: Table<Firm> = testTable(
    firms,
    prepareColumns(columns, false),
    { columnFilters, globalFilter },
    registerTableOptions<Firm>(
      () => 'name',
      () => table
    )
  );
  return table;
}

const names = (table: Table<Firm>) => table.getRowModel().rows.map((row) => row.original.name);

describe('option filters', () => {
  it('counts each display value of a multi-value column once per row, over all rows', () => {
    const table = tableOf([{ id: 'name', value: ['Acme'] }]);
    expect([...table.getColumn('trades')!.getFacetedUniqueValues()]).toEqual([
      ['Civil', 2],
      ['Electrical', 2]
    ]);
  });

  it('names objects by name, else first and last name, else their JSON', () => {
    expect([...tableOf().getColumn('lead')!.getFacetedUniqueValues()]).toEqual([['Ana Lee', 2]]);
    expect(displayValue({ name: 'Site A', firstName: 'x' })).toBe('Site A');
    expect(displayValue({ code: 7 })).toBe('{"code":7}');
  });

  it('lets a row through when any of its display values is chosen', () => {
    expect(names(tableOf([{ id: 'trades', value: ['Civil'] }]))).toEqual(['Acme', 'Crane']);
    expect(names(tableOf([{ id: 'lead', value: ['Ana Lee'] }]))).toEqual(['Acme', 'Crane']);
  });

  it('adds, removes and drops the last value', () => {
    expect(toggleOption(undefined, 'open')).toEqual(['open']);
    expect(toggleOption(['open'], 'closed')).toEqual(['open', 'closed']);
    expect(toggleOption(['open', 'closed'], 'open')).toEqual(['closed']);
    expect(toggleOption(['closed'], 'closed')).toBeUndefined();
  });

  it('searches only the search column, in any case', () => {
    expect(names(tableOf([], 'BOL'))).toEqual(['Bolt']);
    expect(names(tableOf([], 'electrical'))).toEqual([]);
  });
});

describe('numeric filters', () => {
  it.each([
    [[10, 2048], ['Acme', 'Bolt']],
    [[2048, 10], ['Acme', 'Bolt']],
    [[11, 2047], []],
    [['10', '2048'], ['Acme', 'Bolt']]
  ])('range %j keeps %j', (range, kept) => {
    expect(names(tableOf([{ id: 'size', value: range }]))).toEqual(kept);
  });

  it('offers the column’s smallest and largest value', () => {
    expect(tableOf().getColumn('size')!.getFacetedMinMaxValues()).toEqual([10, 5_000_000]);
  });

  it.each([
    [512, '512.0 B'],
    [1536, '1.5 KB'],
    [5_000_000, '4.8 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
    [2 * 1024 ** 4, '2048.0 GB']
  ])('shows %i bytes as %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it('shows bytes only for the size column', () => {
    expect(formatNumericBound('size', 2048)).toBe('2.0 KB');
    expect(formatNumericBound('amount', 2048)).toBe('2,048');
  });
});

describe('date filters', () => {
  afterEach(() => {
    environment.TZ = zone;
  });

  it('keeps rows from the first day’s start to the last day’s 23:59:59.999, on local days', () => {
    environment.TZ = 'Australia/Sydney';
    const range = [dayToIso('2026-03-01')!, dayToIso('2026-03-05')!];
    expect(names(tableOf([{ id: 'created', value: range }]))).toEqual(['Acme', 'Bolt']);
    const [from, to] = dateRangeBounds(range)!;
    expect(new Date(to).getTime() - new Date(from).getTime()).toBe(5 * 86_400_000 - 1);
  });

  it.each(['Australia/Sydney', 'America/Los_Angeles'])('takes a date-only cell as its local day in %s', (timeZone) => {
    environment.TZ = timeZone;
    const filter = registerFilterFn<Firm>({ type: 'date' });
    const table = tableOf();
    const acme = table.getCoreRowModel().rows[0];
    const only = (first: string, last: string) => filter(acme, 'created', filter.resolveFilterValue!([dayToIso(first), dayToIso(last)]), () => {});
    expect(only('2026-03-01', '2026-03-01')).toBe(true);
    expect(only('2026-02-28', '2026-02-28')).toBe(false);
    expect(only('2026-03-02', '2026-03-09')).toBe(false);
  });

  it('needs both days', () => {
    expect(dateRangeBounds(['2026-03-01', null])).toBeNull();
    expect(dayToIso('2026-02-30')).toBeNull();
  });
});
