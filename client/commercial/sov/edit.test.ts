import { describe, expect, it } from 'vitest';
import { applyDraft, createLine, draftOf, readEntry } from './edit';
import { item, sampleSchedule } from './test-lines';
import { buildIndex } from './tree';

describe('applyDraft', () => {
  const line = item('a', null, 0, { quantity: 2, rate: 3, totalValue: 6 });

  it.each([
    ['recomputes the total', { quantity: '4', rate: '1,250.50' }, { ok: true, line: { quantity: 4, rate: 1250.5, totalValue: 5002 } }],
    ['clears the total without a rate', { rate: '' }, { ok: true, line: { rate: null, totalValue: null } }],
    ['keeps a negative quantity', { quantity: '-2' }, { ok: true, line: { totalValue: -6 } }],
    ['needs a description', { description: '  ' }, { ok: false, errors: { description: 'Description is required' } }],
    ['refuses text in a number', { quantity: 'ten' }, { ok: false, errors: { quantity: 'Enter a number' } }]
  ] as const)('%s', (_name, typed, expected) => {
    expect(applyDraft(line, { ...draftOf(line), ...typed })).toMatchObject(expected);
  });
});

describe('readEntry', () => {
  it.each([
    ['', null],
    [' $1,000 ', 1000],
    ['1e3', 1000],
    ['12abc', undefined]
  ])('%j reads as %s', (text, expected) => {
    expect(readEntry(text)).toBe(expected);
  });
});

describe('createLine', () => {
  const taxRates = [
    { id: 'free', name: 'GST Free', code: 'FRE', rate: 0, isDefault: false },
    { id: 'gst', name: 'GST', code: 'GST', rate: 10, isDefault: true }
  ];

  it('starts an item after its siblings with the default tax rate', () => {
    const line = createLine(buildIndex(sampleSchedule()), 'item', '1', taxRates, 'new');
    expect(line).toMatchObject({ id: 'new', type: 'item', parentId: '1', itemNumber: '1.3', level: 1, order: 2, taxRateId: 'gst', quantity: null, totalValue: null });
  });

  it('starts a section at the root without a tax rate', () => {
    const line = createLine(buildIndex([]), 'section', null, taxRates);
    expect(line).toMatchObject({ type: 'section', parentId: null, itemNumber: '1', level: 0, order: 0, taxRateId: null });
    expect(line.id).toMatch(/^[A-Za-z0-9_-]{21}$/);
  });
});
