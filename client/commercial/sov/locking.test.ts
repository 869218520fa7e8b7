import { describe, expect, it } from 'vitest';
import { isSelectable, lockedIds, toggleSelectAll } from './locking';
import { deleteLine, moveLine, relocate } from './moves';
import { sampleSchedule } from './test-lines';
import { buildIndex } from './tree';

const index = buildIndex(sampleSchedule());

describe('lockedIds', () => {
  it.each([
    ['nothing claimed', [], []],
    ['a claimed grandchild locks both enclosing sections', ['1.2.1'], ['1', '1.2', '1.2.1']],
    ['a claimed root item locks only itself', new Set(['2']), ['2']],
    ['claims on lines that are not there are ignored', ['gone'], []]
  ] as const)('%s', (_name, claimed, expected) => {
    expect([...lockedIds(index, claimed)].sort()).toEqual([...expected].sort());
  });
});

describe('locked lines', () => {
  const locked = lockedIds(index, ['1.2.1']);
  const lines = sampleSchedule();

  it('refuse deletion, also of a section whose grandchild is claimed', () => {
    expect(deleteLine(lines, index, locked, '1')).toBeNull();
    expect(deleteLine(lines, index, locked, '1.2.1')).toBeNull();
    expect(deleteLine(lines, index, locked, '1.1')?.removed).toEqual(['1.1']);
  });

  it('refuse moves', () => {
    expect(moveLine(lines, index, locked, '1.2', 'up')).toBeNull();
    expect(relocate(lines, index, locked, '1', null, 1)).toBeNull();
    expect(relocate(lines, index, locked, '1.1', null, 0)).not.toBeNull();
  });

  it('cannot be selected, and neither can sections', () => {
    expect(isSelectable(index.byId.get('1.2.1')!, locked)).toBe(false);
    expect(isSelectable(index.byId.get('1.2')!, new Set())).toBe(false);
    expect(isSelectable(index.byId.get('1.1')!, locked)).toBe(true);
  });
});

describe('toggleSelectAll', () => {
  const locked = lockedIds(index, ['1.2.1']);
  it('selects every unlocked item, or clears the selection when all are selected', () => {
    expect([...toggleSelectAll(index, locked, new Set())]).toEqual(['1.1', '2']);
    expect([...toggleSelectAll(index, locked, new Set(['1.1']))]).toEqual(['1.1', '2']);
    expect([...toggleSelectAll(index, locked, new Set(['1.1', '2']))]).toEqual([]);
  });
});
