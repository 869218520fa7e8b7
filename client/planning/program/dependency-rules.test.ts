import { describe, expect, it } from 'vitest';
import { linkRefusal } from './dependency-rules';
import { chainLinks, unlinkedBy } from './link-chain';
import { link } from './program-fixtures.testing';

describe('link rules', () => {
  const links = [link('a', 'b'), link('b', 'c', 'ss'), link('x', 'y')];

  it.each([
    ['a', 'a', 'self'],
    ['a', 'b', 'duplicate'],
    ['c', 'a', 'cycle'],
    ['b', 'a', 'cycle'],
    ['a', 'c', null],
    ['y', 'a', null],
    ['c', 'x', null]
  ])('%s to %s: %s', (from, to, refusal) => {
    expect(linkRefusal(links, from, to)).toBe(refusal);
  });
});

describe('chains', () => {
  const rows = new Map([
    ['a', 1],
    ['b', 2],
    ['c', 5],
    ['d', 9]
  ]);

  it('links the selected tasks in row order, finish-to-start without lag, and skips refused pairs', () => {
    const result = chainLinks(['d', 'a', 'c', 'hidden', 'b'], rows, [link('a', 'b'), link('d', 'c')]);
    expect(result.add).toEqual([{ fromTaskId: 'b', toTaskId: 'c', type: 'fs', lagDays: 0 }]);
    expect(result.refused).toEqual([
      { fromTaskId: 'a', toTaskId: 'b', reason: 'duplicate' },
      { fromTaskId: 'c', toTaskId: 'd', reason: 'cycle' }
    ]);
    expect(chainLinks(['a'], rows, [])).toEqual({ add: [], refused: [] });
  });

  it('unlinks only links whose two ends are selected', () => {
    const links = [link('a', 'b'), link('b', 'c'), link('c', 'a', 'ff')];
    expect(unlinkedBy(['a', 'c'], links)).toEqual([links[2]]);
  });
});
