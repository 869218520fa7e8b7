import { describe, expect, it } from 'vitest';
import { formatDependencyItem, parseDependencyText, planDependencyText, writeDependencyText } from './dependency-text';
import { link } from './program-fixtures.testing';

describe('reading dependency text', () => {
  it.each([
    ['3fs+2d, 7', [[3, 'fs', 2], [7, 'fs', 0]]],
    ['3', [[3, 'fs', 0]]],
    ['7SS-1d', [[7, 'ss', -1]]],
    ['5fs', [[5, 'fs', 0]]],
    ['8FF+1d, 2sf+0D', [[8, 'ff', 1], [2, 'sf', 0]]],
    ['  4 ,  ', [[4, 'fs', 0]]],
    ['', []]
  ])('reads %j', (text, items) => {
    const parsed = parseDependencyText(text);
    expect(parsed.ok && parsed.items.map((item) => [item.rowNumber, item.type, item.lagDays])).toEqual(items);
  });

  it.each([
    ['3XX', '3XX'],
    ['3, 4 FS', '4 FS'],
    ['FS3', 'FS3'],
    ['3FS+2', '3FS+2'],
    ['3+2d+1d', '3+2d+1d'],
    ['-3', '-3']
  ])('rejects %j naming the item in quotation marks', (text, item) => {
    expect(parseDependencyText(text)).toEqual({ ok: false, error: `Invalid dependency: "${item}"` });
  });
});

describe('writing dependency text', () => {
  it.each([
    [3, 'fs', 2, '3FS+2d'],
    [7, 'fs', 0, '7'],
    [7, 'ss', -1, '7SS-1d'],
    [2, 'ff', 0, '2FF+0d']
  ] as const)('writes row %i %s lag %i as %s', (row, type, lag, text) => {
    expect(formatDependencyItem(row, type, lag)).toBe(text);
  });

  it('writes each side of a task, leaving out tasks hidden by a collapsed summary', () => {
    const dependencies = [link('a', 'c', 'fs', 2), link('hidden', 'c'), link('b', 'c', 'ss', -1), link('c', 'b', 'ff', 1)];
    const rows = new Map([
      ['a', 3],
      ['b', 7],
      ['c', 9]
    ]);
    expect(writeDependencyText(dependencies, 'c', 'predecessors', rows)).toBe('3FS+2d, 7SS-1d');
    expect(writeDependencyText(dependencies, 'c', 'successors', rows)).toBe('7FF+1d');
  });
});

describe('editing dependency text', () => {
  // Rows as shown: 1 a, 2 b, 3 c, 4 d; "hidden" sits in a collapsed summary.
  const rows = ['a', 'b', 'c', 'd'];
  const kept = link('a', 'd');
  const changed = link('b', 'd', 'fs', 1);
  const hidden = link('hidden', 'd');
  const dependencies = [kept, changed, hidden, link('d', 'c')];

  it('keeps unchanged links and links to hidden rows; a changed lag or type is a removal and an addition', () => {
    const edit = planDependencyText('1, 2SS+1d', 'd', 'predecessors', dependencies, rows);
    expect(edit).toEqual({ ok: true, remove: [changed], add: [{ fromTaskId: 'b', toTaskId: 'd', type: 'ss', lagDays: 1 }] });
  });

  it('3fs+2d, 7 links from row 3 with lag 2 and from row 7', () => {
    const many = ['r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7', 'me'];
    expect(planDependencyText('3fs+2d, 7', 'me', 'predecessors', [], many)).toEqual({
      ok: true,
      remove: [],
      add: [
        { fromTaskId: 'r3', toTaskId: 'me', type: 'fs', lagDays: 2 },
        { fromTaskId: 'r7', toTaskId: 'me', type: 'fs', lagDays: 0 }
      ]
    });
  });

  it('clears the visible links of one side with empty text', () => {
    expect(planDependencyText('', 'd', 'predecessors', dependencies, rows)).toEqual({ ok: true, remove: [kept, changed], add: [] });
  });

  it.each([
    ['3XX', 'Invalid dependency: "3XX"'],
    ['1, 9', 'Invalid dependency: "9"'],
    ['0', 'Invalid dependency: "0"'],
    ['4', 'A task cannot be linked to itself'],
    ['1, 1SS', 'These tasks are already linked'],
    // d already leads to c, so c cannot come before d.
    ['3', 'This link would create a circular dependency']
  ])('changes nothing for %j: %s', (text, error) => {
    expect(planDependencyText(text, 'd', 'predecessors', dependencies, rows)).toEqual({ ok: false, error });
  });
});
