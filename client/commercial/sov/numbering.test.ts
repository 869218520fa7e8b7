import { describe, expect, it } from 'vitest';
import { deleteLine } from './moves';
import { nextItemNumber, treeItemNumbers } from './numbering';
import { item, sampleSchedule, section } from './test-lines';
import { buildIndex } from './tree';

describe('nextItemNumber', () => {
  it.each([
    ['the first line of an empty schedule', [], null, '1'],
    ['after the root lines', sampleSchedule(), null, '3'],
    ['inside a section, with its prefix', sampleSchedule(), '1', '1.3'],
    ['the first line of a section', [section('4', null, 0)], '4', '4.1'],
    ['a section without a number', [section('s', null, 0, { itemNumber: '' })], 's', '1'],
    ['past numbers that are not whole numbers', [item('a', null, 0, { itemNumber: 'A' }), item('b', null, 1, { itemNumber: '7' })], null, '8']
  ] as const)('%s', (_name, lines, parent, expected) => {
    expect(nextItemNumber(buildIndex(lines), parent)).toBe(expected);
  });

  it('never repeats a number after a deletion', () => {
    const lines = [section('2', null, 0), item('2.1', '2', 0), item('2.2', '2', 1), item('2.3', '2', 2)];
    const index = buildIndex(lines);
    const after = deleteLine(lines, index, new Set(), '2.2')!.lines;
    // Counting the remaining lines would give 2.3 again.
    expect(nextItemNumber(buildIndex(after), '2')).toBe('2.4');
  });
});

describe('treeItemNumbers', () => {
  it('numbers afresh from the tree in shown order', () => {
    const lines = [item('x', null, 5, { itemNumber: '9' }), section('s', null, 1, { itemNumber: '' }), item('y', 's', 0, { itemNumber: '7.7' })];
    expect(Object.fromEntries(treeItemNumbers(buildIndex(lines)))).toEqual({ s: '1', y: '1.1', x: '2' });
  });
});
