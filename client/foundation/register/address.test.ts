import { describe, expect, it } from 'vitest';
import { addressWith, clearTableParams, readAddress, splitValues, writeFilters, writePaging, writeSearch } from './address';

const columns = [
  { id: 'amount', numeric: true },
  { id: 'status', numeric: false },
  { id: 'name', numeric: false }
];

const read = (query: string) => readAddress(new URLSearchParams(query), columns);

function written(change: (params: URLSearchParams) => void, start = ''): string {
  const params = new URLSearchParams(start);
  change(params);
  return addressWith(new URL('https://app.test/o/p/register'), params);
}

describe('reading the address', () => {
  it.each([
    ['filter_amount=100,500', [{ id: 'amount', value: [100, 500] }]],
    ['filter_amount=100', [{ id: 'amount', value: ['100'] }]],
    ['filter_amount=100,abc', [{ id: 'amount', value: ['100', 'abc'] }]],
    ['filter_amount=1,2,3', [{ id: 'amount', value: ['1', '2', '3'] }]],
    ['filter_status=open,closed', [{ id: 'status', value: ['open', 'closed'] }]],
    ['filter_status=100,500', [{ id: 'status', value: ['100', '500'] }]],
    ['filter_name=Smith\\, Jones%20Pty,Acme', [{ id: 'name', value: ['Smith, Jones Pty', 'Acme'] }]],
    ['filter_name=a\\\\b', [{ id: 'name', value: ['a\\b'] }]],
    ['filter_status=', []],
    ['filter_unknown=x', []]
  ])('%s', (query, filters) => {
    expect(read(query).columnFilters).toEqual(filters);
  });

  it.each([
    ['', 0, 50],
    ['page=3&size=100', 2, 100],
    ['page=0&size=7', 0, 50],
    ['page=two&size=500', 0, 500],
    ['page=-2', 0, 50]
  ])('page and size of "%s"', (query, pageIndex, pageSize) => {
    expect(read(query)).toMatchObject({ pageIndex, pageSize });
  });

  it('reads the search text', () => {
    expect(read('search=north%20wing').search).toBe('north wing');
    expect(read('').search).toBe('');
  });
});

describe('writing the address', () => {
  it('keeps plain values readable and escapes a comma inside a value', () => {
    const url = written((params) =>
      writeFilters(params, [
        { id: 'status', value: ['open', 'closed'] },
        { id: 'name', value: ['Smith, Jones'] },
        { id: 'amount', value: [100, 500] }
      ])
    );
    expect(url).toBe('/o/p/register?filter_status=open,closed&filter_name=Smith%5C,+Jones&filter_amount=100,500');
  });

  it('round-trips values holding commas and backslashes as one value each', () => {
    const values = ['a,b', 'c\\', 'd\\,e', 'plain'];
    const url = written((params) => writeFilters(params, [{ id: 'name', value: values }]));
    const back = readAddress(new URL(url, 'https://app.test').searchParams, columns);
    expect(back.columnFilters).toEqual([{ id: 'name', value: values }]);
  });

  it('replaces every filter parameter and leaves the page’s own parameters', () => {
    const url = written((params) => writeFilters(params, [{ id: 'status', value: ['open'] }]), 'tab=2&filter_name=x&filter_status=y');
    expect(url).toBe('/o/p/register?tab=2&filter_status=open');
  });

  it('sets or removes the search and writes page 1-based', () => {
    expect(written((params) => writeSearch(params, 'pump'))).toBe('/o/p/register?search=pump');
    expect(written((params) => writeSearch(params, ''), 'search=pump')).toBe('/o/p/register');
    expect(written((params) => writePaging(params, 0, 50))).toBe('/o/p/register?page=1&size=50');
  });

  it('clears only the table’s parameters', () => {
    expect(written((params) => clearTableParams(params), 'tab=2&search=a&filter_x=1&page=2&size=20')).toBe('/o/p/register?tab=2');
  });

  it('splits on commas that are not escaped', () => {
    expect(splitValues('a\\,b,c,,d\\')).toEqual(['a,b', 'c', 'd\\']);
  });
});
