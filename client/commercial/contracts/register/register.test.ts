import { describe, expect, it } from 'vitest';
import type { RegisterMetrics } from '../types';
import {
  compareContractNumbers,
  deleteOutcome,
  excludedNote,
  footerTotals,
  matchesSearch,
  metricFigures,
  normaliseRegister,
  orderForGrouping,
  rowsOfTab,
  sumByCurrency,
  tabFromQuery
} from './register';
import { ROWS, registerRow } from './test-rows';

const plain = (text: string | null) => (text ?? '').replace(/\u00a0/g, ' ');

describe('tabs', () => {
  it.each([
    ['revenue', 'revenue'],
    ['cost', 'cost'],
    [null, 'cost'],
    ['REVENUE', 'cost'],
    ['other', 'cost']
  ])('?tab=%s opens the %s tab', (query, tab) => {
    expect(tabFromQuery(query)).toBe(tab);
  });

  it('splits rows by classification, an unknown one counting as cost', () => {
    const odd = registerRow({ id: 'x', contractClassification: '' as never });
    expect(rowsOfTab([...ROWS, odd], 'cost').map((row) => row.id)).toEqual(['c10', 'c2', 'c3', 'x']);
    expect(rowsOfTab(ROWS, 'revenue').map((row) => row.id)).toEqual(['h1']);
  });
});

describe('order', () => {
  it.each([
    ['SC-2', 'SC-10', -1],
    ['SC-010', 'SC-9', 1],
    ['sc-001', 'SC-001', 0],
    ['CON-999', 'CON-1000', -1]
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareContractNumbers(a, b))).toBe(sign);
  });

  it('orders rows by type name, then naturally by number, untyped rows last', () => {
    const untyped = registerRow({ id: 'u', contractNumber: 'CON-001', contractType: null });
    const ordered = orderForGrouping([untyped, ...ROWS]).map((row) => row.contractNumber);
    expect(ordered).toEqual(['HC-001', 'SC-2', 'SC-10', 'SUP-001', 'CON-001']);
  });
});

describe('search', () => {
  it.each([
    ['electrical FIT', ['c10']],
    ['sc-1', ['c10']],
    ['draft', ['c2']],
    ['supply agreement', ['c3']],
    ['coastline', ['c2']],
    ['   ', ['c10', 'c2', 'c3', 'h1']],
    ['nothing like it', []]
  ])('"%s" finds %j', (query, ids) => {
    expect(ROWS.filter((row) => matchesSearch(row, query)).map((row) => row.id)).toEqual(ids);
  });
});

describe('footers', () => {
  it('sums one currency in that currency', () => {
    const totals = footerTotals(ROWS.slice(0, 2));
    expect(plain(totals.totalScheduleOfValues)).toBe('$12,000');
    // The null approval adds nothing; the other row's figure stands.
    expect(plain(totals.approvedAmount)).toBe('$2,500');
    expect(totals.claimsCount).toBe(3);
  });

  it('never adds different currencies: one figure per currency, each in its own', () => {
    const totals = footerTotals(ROWS.slice(0, 3));
    expect(plain(totals.totalScheduleOfValues)).toBe('$12,000 · USD 3,000');
    expect(plain(totals.approvedAmount)).toBe('$2,500 · USD 1,000');
    expect(totals.claimsCount).toBe(7);
  });

  it('shows zero in AUD when no rows are left', () => {
    expect(footerTotals([])).toEqual({ totalScheduleOfValues: '$0', approvedAmount: '$0', claimsCount: 0 });
  });

  it('shows "- -" rather than a false zero when no row of a currency carries the figure', () => {
    const hidden = [registerRow({ id: 'a', totalScheduleOfValues: null, approvedAmount: null }), registerRow({ id: 'b', totalScheduleOfValues: null, approvedAmount: null })];
    expect(footerTotals(hidden).totalScheduleOfValues).toBe('- -');
  });

  it('adds cents without drift and reads codes in any case', () => {
    const rows = [
      registerRow({ id: 'a', totalScheduleOfValues: 0.1, contractCurrency: 'aud' }),
      registerRow({ id: 'b', totalScheduleOfValues: 0.2, contractCurrency: ' AUD ' }),
      registerRow({ id: 'c', totalScheduleOfValues: 5, contractCurrency: '' })
    ];
    expect(sumByCurrency(rows, (row) => row.totalScheduleOfValues)).toEqual([{ currency: 'AUD', amount: 5.3, known: 3 }]);
  });
});

describe('metrics', () => {
  const metrics: RegisterMetrics = {
    currency: 'AUD',
    excludedContracts: 0,
    totalContractValue: 100000,
    totalApprovedAmount: 25550.5,
    percentComplete: 25.5505,
    totalExecutedValue: 150000,
    totalRevisedBudget: 120000,
    percentExecuted: 125,
    claimsInWorkflow: 2,
    claimsOverdue: 1,
    retentionHeld: 2555.05
  };

  it('splits completed and remaining, and caps the executed bar', () => {
    const figures = metricFigures(metrics);
    expect(figures.percentComplete).toBe('26%');
    expect(plain(figures.completed)).toBe('$25,550.50');
    expect(plain(figures.remaining)).toBe('$74,449.50');
    expect(figures.percentExecuted).toBe('125%');
    expect(figures.executedBar).toBe(100);
    expect(plain(figures.retentionHeld)).toBe('$2,555.05');
    expect(figures.excludedNote).toBeNull();
  });

  it('never shows a negative remainder, and shows money in the metrics’ currency', () => {
    const figures = metricFigures({ ...metrics, currency: 'USD', totalApprovedAmount: 120000, percentComplete: 120 });
    expect(plain(figures.remaining)).toBe('USD 0.00');
    expect(figures.completeBar).toBe(100);
  });

  it.each([
    [0, null],
    [1, 'Excludes 1 contract in other currencies'],
    [3, 'Excludes 3 contracts in other currencies']
  ])('%i excluded contracts: %s', (count, note) => {
    expect(excludedNote(count)).toBe(note);
  });
});

describe('page data', () => {
  it('fills what the reply left out and treats a missing host flag as a partner', () => {
    expect(normaliseRegister({ data: ROWS })).toEqual({
      data: ROWS,
      metrics: null,
      isHostOrganisation: false,
      contractStatuses: [],
      organisations: {},
      permissions: { canCreate: false, canEdit: false, canDelete: false }
    });
    expect(normaliseRegister(undefined)).toBeNull();
  });
});

describe('delete outcome', () => {
  it.each([
    [200, { success: true, message: 'Contract deleted successfully' }, { ok: true, message: 'Contract deleted successfully' }],
    [
      409,
      { success: false, message: 'This contract cannot be deleted', details: 'It has 1 approved progress claim and 0 approved variations.' },
      { ok: false, message: 'This contract cannot be deleted', details: 'It has 1 approved progress claim and 0 approved variations.' }
    ],
    [403, { success: false, error: 'Forbidden' }, { ok: false, message: 'Forbidden', details: null }],
    [500, null, { ok: false, message: 'Failed to delete contract', details: null }],
    // A 200 that does not say success is not a deletion.
    [200, { success: false }, { ok: false, message: 'Failed to delete contract', details: null }]
  ])('%i %j', (status, body, outcome) => {
    expect(deleteOutcome(status, body)).toEqual(outcome);
  });
});
