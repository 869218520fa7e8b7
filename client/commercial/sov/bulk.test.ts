import { describe, expect, it } from 'vitest';
import { applyBulkEdit, bulkDelete, bulkMove, type BulkChanges } from './bulk';
import { item, section } from './test-lines';
import { buildIndex } from './tree';
import type { ScheduleLine } from './types';

function schedule(): ScheduleLine[] {
  return [
    section('s', null, 0),
    item('a', 's', 0, { level: 1, quantity: 2, rate: 10, totalValue: 20, unitOfMeasure: 'm', budgetCode: '01.LAB', taxRateId: 'gst' }),
    item('b', null, 1, { quantity: null, rate: 5, totalValue: null }),
    item('c', null, 2, { quantity: 1, rate: null, totalValue: null }),
    item('claimed', null, 3, { quantity: 1, rate: 1, totalValue: 1 })
  ];
}
const locked = new Set(['claimed']);

function edit(changes: BulkChanges, selected = ['a', 'b', 'c', 'claimed', 's']) {
  const lines = schedule();
  return new Map(applyBulkEdit(lines, buildIndex(lines), locked, selected, changes).map((line) => [line.id, line]));
}

describe('applyBulkEdit', () => {
  it.each([
    ['nothing set keeps every field', {}, { a: { quantity: 2, unitOfMeasure: 'm', budgetCode: '01.LAB', taxRateId: 'gst', totalValue: 20 } }],
    ['a quantity recomputes totals where a rate exists', { quantity: 3 }, { a: { quantity: 3, totalValue: 30 }, b: { quantity: 3, totalValue: 15 }, c: { quantity: 3, totalValue: null } }],
    ['unit and budget code', { unitOfMeasure: 'm2', budgetCode: '04.MAT' }, { a: { unitOfMeasure: 'm2', budgetCode: '04.MAT', quantity: 2 } }],
    ['"No Tax Rate" clears the tax rate', { taxRateId: null }, { a: { taxRateId: null } }]
  ] as const)('%s', (_name, changes, expected) => {
    const result = edit(changes);
    for (const [id, fields] of Object.entries(expected)) expect(result.get(id)).toMatchObject(fields);
  });

  it('leaves locked items and sections alone', () => {
    const result = edit({ quantity: 9, unitOfMeasure: 'ea' });
    expect(result.get('claimed')).toMatchObject({ quantity: 1, totalValue: 1 });
    expect(result.get('s')!.quantity).toBeUndefined();
  });

  it('moves the items to the end of a target section, those already there stay', () => {
    const result = edit({ target: 's' }, ['a', 'c', 'b']);
    expect(result.get('a')).toMatchObject({ parentId: 's', order: 0 });
    expect(result.get('b')).toMatchObject({ parentId: 's', level: 1, order: 1000 });
    expect(result.get('c')).toMatchObject({ parentId: 's', level: 1, order: 1100 });
  });
});

describe('bulkMove and bulkDelete', () => {
  it('moves to a chosen position, a bulk step apart', () => {
    const lines = schedule();
    const moved = new Map(bulkMove(lines, buildIndex(lines), locked, ['c', 'b'], null, 0).map((line) => [line.id, line.order]));
    expect([moved.get('b'), moved.get('c')]).toEqual([-1000, -900]);
  });

  it('deletes only unlocked items', () => {
    const lines = schedule();
    const removal = bulkDelete(lines, buildIndex(lines), locked, ['a', 'claimed', 's']);
    expect(removal.removed).toEqual(['a']);
    expect(removal.lines.map((line) => line.id)).toEqual(['s', 'b', 'c', 'claimed']);
  });
});
