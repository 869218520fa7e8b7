import { describe, expect, it } from 'vitest';
import type { ApprovedVariation, ScheduleLine } from '$commercial/contracts/types';
import { contractWorks, scheduleBody, scheduleFigures, toneOf, variationCount } from './figures';

const item = (id: string, quantity: number | null, rate: number | null, totalValue: number | null = null): ScheduleLine => ({
  id,
  type: 'item',
  itemNumber: id,
  description: `Line ${id}`,
  level: 0,
  order: 1,
  quantity,
  rate,
  totalValue
});
const section: ScheduleLine = { id: 's', type: 'section', itemNumber: '1', description: 'Civil', level: 0, order: 0, totalValue: 999 };

const variation = (id: string, variationValue: number | null): ApprovedVariation => ({ id, variationNumber: `VAR-${id}`, title: id, variationValue });

describe('contract works', () => {
  it.each([
    ['quantity × rate of each item', [item('a', 2, 150), item('b', 1.5, 10)], 315],
    ['nothing for a zero quantity, whatever the stored total says', [item('a', 0, 100, 5000)], 0],
    ['nothing for an empty rate or quantity', [item('a', null, 100, 100), item('b', 3, null, 30)], 0],
    ['nothing for a zero rate', [item('a', 5, 0, 250)], 0],
    ['sections count nothing, even with a stored total', [section, item('a', 1, 40)], 40],
    ['each line to the cent before summing', [item('a', 3, 0.335), item('b', 3, 0.335)], 2.02],
    ['negative lines reduce the works', [item('a', 1, 1000), item('b', -1, 250)], 750],
    ['nothing for no lines', [], 0]
  ])('%s', (_case, lines, works) => {
    expect(contractWorks(lines)).toBe(works);
  });
});

describe('the schedule figures', () => {
  it('subtracts approved variations totalling minus 1,500 and marks them negative', () => {
    const figures = scheduleFigures([item('a', 10, 1000)], [variation('1', -2000), variation('2', 500)], -1500, true);
    expect(figures).toEqual({ works: 10000, variations: -1500, total: 8500, tone: 'negative' });
  });

  it('sums the listed values when the service gives no total', () => {
    expect(scheduleFigures([item('a', 1, 100)], [variation('1', 250), variation('2', 50)], null, true)).toMatchObject({ variations: 300, total: 400, tone: 'positive' });
  });

  it('computes nothing for a viewer who may not see money', () => {
    expect(scheduleFigures([item('a', null, null)], [variation('1', null)], null, false)).toBeNull();
  });

  it.each([
    [0, 'positive'],
    [0.01, 'positive'],
    [-0.01, 'negative']
  ] as const)('a variations total of %d is %s', (amount, tone) => {
    expect(toneOf(amount)).toBe(tone);
  });

  it('counts variations in words', () => {
    expect([0, 1, 2].map(variationCount)).toEqual(['0 approved variations', '1 approved variation', '2 approved variations']);
  });
});

describe('the schedule save body', () => {
  it('sends every field of every line, order as a number and the root parent as null', () => {
    const line = { ...item('a', 2, 5, 10), order: '3.5' as unknown as number, budgetCode: '04.MAT', unitOfMeasure: 'm2', taxRateId: 'gst' };
    const [sent, second] = scheduleBody([line, { ...section, order: Number.NaN }]);
    expect(sent).toEqual({
      id: 'a',
      type: 'item',
      itemNumber: 'a',
      parentId: null,
      level: 0,
      budgetCode: '04.MAT',
      description: 'Line a',
      quantity: 2,
      rate: 5,
      unitOfMeasure: 'm2',
      totalValue: 10,
      taxRateId: 'gst',
      order: 3.5
    });
    expect(second.order).toBe(1);
    expect(second.quantity).toBeNull();
  });
});
