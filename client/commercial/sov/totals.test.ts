import { describe, expect, it } from 'vitest';
import { item, sampleSchedule, section } from './test-lines';
import { lineTotal, scheduleTotal, sectionTotals, showsSectionTotal } from './totals';
import { buildIndex } from './tree';

describe('lineTotal', () => {
  it.each([
    [10, 2.5, 25],
    [-3, 100, -300],
    [0, 5, 0],
    [null, 5, null],
    [4, undefined, null],
    [Number.NaN, 5, null]
  ])('%s × %s = %s', (quantity, rate, expected) => {
    expect(lineTotal(quantity, rate)).toBe(expected);
  });
});

describe('sectionTotals', () => {
  it('sums every item below a section, at any depth', () => {
    const index = buildIndex(sampleSchedule());
    expect(Object.fromEntries(sectionTotals(index))).toEqual({ '1': 150, '1.2': 50 });
    expect(scheduleTotal(index.ordered)).toBe(160);
  });

  it('keeps the sign of omissions and shows a negative or cancelled-out section as it is', () => {
    const lines = [
      section('s', null, 0),
      item('a', 's', 0, { totalValue: -500 }),
      section('z', null, 1),
      item('b', 'z', 0, { totalValue: 0.1 }),
      item('c', 'z', 1, { totalValue: 0.2 }),
      item('d', 'z', 2, { totalValue: -0.3 }),
      section('e', null, 2)
    ];
    const totals = sectionTotals(buildIndex(lines));
    expect(totals.get('s')).toBe(-500);
    expect(showsSectionTotal(totals.get('s'))).toBe(true);
    expect(showsSectionTotal(totals.get('z'))).toBe(false);
    expect(showsSectionTotal(totals.get('e'))).toBe(false);
  });
});
