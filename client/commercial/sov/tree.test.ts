import { describe, expect, it } from 'vitest';
import { buildIndex, descendantsOf, sectionsInOrder, visibleRows } from './tree';
import { item, sampleSchedule, section } from './test-lines';

const ids = (lines: ReadonlyArray<{ id: string }>) => lines.map((line) => line.id);

describe('buildIndex', () => {
  it('orders lines depth first by order, ties kept in the given order', () => {
    const index = buildIndex([item('b', null, 1), section('s', null, 0), item('s2', 's', 5), item('s1', 's', 2), item('c', null, 1)]);
    expect(ids(index.ordered)).toEqual(['s', 's1', 's2', 'b', 'c']);
    expect(index.depth.get('s2')).toBe(1);
  });

  it.each([
    ['a missing section', [item('a', 'gone', 0)]],
    ['an item as parent', [item('p', null, 0), item('a', 'p', 1)]],
    ['itself as parent', [section('a', 'a', 0)]]
  ])('shows a line under %s at the root', (_name, lines) => {
    const index = buildIndex(lines);
    expect(index.parentOf.get('a')).toBeNull();
    expect(index.ordered).toHaveLength(lines.length);
  });

  it('breaks a ring of sections instead of losing its lines', () => {
    const index = buildIndex([section('a', 'b', 0), section('b', 'a', 0), item('x', 'b', 0)]);
    expect(ids(index.ordered)).toEqual(['a', 'b', 'x']);
    expect(index.parentOf.get('a')).toBeNull();
    expect(index.depth.get('x')).toBe(2);
  });
});

describe('visibleRows', () => {
  it('hides what a collapsed section holds, at any depth', () => {
    const index = buildIndex(sampleSchedule());
    expect(ids(visibleRows(index, new Set()).map((row) => row.line))).toEqual(['1', '1.1', '1.2', '1.2.1', '2']);
    expect(ids(visibleRows(index, new Set(['1.2'])).map((row) => row.line))).toEqual(['1', '1.1', '1.2', '2']);
    expect(ids(visibleRows(index, new Set(['1', '1.2'])).map((row) => row.line))).toEqual(['1', '2']);
  });
});

describe('descendantsOf and sectionsInOrder', () => {
  it('finds everything below a section and the sections a line may go into', () => {
    const index = buildIndex(sampleSchedule());
    expect(descendantsOf(index, '1').sort()).toEqual(['1.1', '1.2', '1.2.1']);
    expect(sectionsInOrder(index).map(({ line, depth }) => [line.id, depth])).toEqual([
      ['1', 0],
      ['1.2', 1]
    ]);
    expect(sectionsInOrder(index, '1.2').map(({ line }) => line.id)).toEqual(['1']);
  });
});
