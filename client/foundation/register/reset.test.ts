import { describe, expect, it } from 'vitest';
import { showReset, type ResetInputs } from './reset';

const untouched: ResetInputs = {
  columnFilters: [],
  search: '',
  addressHasParams: false,
  sorting: [{ id: 'name', desc: false }],
  defaultSorting: [{ id: 'name', desc: false }],
  pageIndex: 0,
  pageSize: 50,
  columnVisibility: { email: true }
};

describe('the reset control', () => {
  it('stays away while the register is as it opened', () => {
    expect(showReset(untouched)).toBe(false);
  });

  it.each<[string, Partial<ResetInputs>]>([
    ['a filter', { columnFilters: [{ id: 'status', value: ['open'] }] }],
    ['a search', { search: 'pump' }],
    ['table parameters in the address', { addressHasParams: true }],
    ['another sort order', { sorting: [{ id: 'name', desc: true }] }],
    ['no sorting where the register sorts', { sorting: [] }],
    ['a later page', { pageIndex: 1 }],
    ['another page size', { pageSize: 20 }],
    ['a hidden column', { columnVisibility: { email: false } }]
  ])('shows with %s', (_, change) => {
    expect(showReset({ ...untouched, ...change })).toBe(true);
  });
});
