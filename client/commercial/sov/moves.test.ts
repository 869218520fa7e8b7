import { describe, expect, it } from 'vitest';
import { deleteLine, moveLine, relocate, relocateMany } from './moves';
import { item, sampleSchedule, section } from './test-lines';
import { buildIndex } from './tree';
import type { ScheduleLine } from './types';

const none = new Set<string>();
const byId = (lines: ScheduleLine[]) => new Map(lines.map((line) => [line.id, line]));

describe('relocate', () => {
  it('moves a section with its contents, every level following the new place', () => {
    const lines = sampleSchedule();
    const moved = byId(relocate(lines, buildIndex(lines), none, '1.2', null, 2)!);
    expect(moved.get('1.2')).toMatchObject({ parentId: null, level: 0, order: 2 });
    expect(moved.get('1.2.1')).toMatchObject({ parentId: '1.2', level: 1, order: 0 });
    expect(buildIndex([...moved.values()]).ordered.map((line) => line.id)).toEqual(['1', '1.1', '2', '1.2', '1.2.1']);
  });

  it.each([
    ['into itself', '1', '1'],
    ['into a section below itself', '1', '1.2'],
    ['into an item', '1.1', '2'],
    ['into a section that is not there', '1.1', 'gone']
  ])('refuses a move %s', (_name, id, parent) => {
    const lines = sampleSchedule();
    expect(relocate(lines, buildIndex(lines), none, id, parent, 0)).toBeNull();
  });

  it('places a line in an empty section at order 0', () => {
    const lines = [section('s', null, 0), item('a', null, 1)];
    expect(byId(relocate(lines, buildIndex(lines), none, 'a', 's', 0)!).get('a')).toMatchObject({ parentId: 's', level: 1, order: 0 });
  });
});

describe('moveLine', () => {
  it('changes only the moved line', () => {
    const lines = sampleSchedule();
    const moved = moveLine(lines, buildIndex(lines), none, '2', 'top')!;
    expect(moved.filter((line, at) => line !== lines[at]).map((line) => [line.id, line.order])).toEqual([['2', -1000]]);
  });
});

describe('relocateMany', () => {
  it('keeps the lines in their shown order, leaves locked ones where they are', () => {
    const lines = [section('s', null, 0), item('b', null, 2), item('a', null, 1), item('c', null, 3)];
    const moved = byId(relocateMany(lines, buildIndex(lines), new Set(['c']), ['b', 'a', 'c'], 's', 0));
    expect([moved.get('a')!.order, moved.get('b')!.order]).toEqual([0, 100]);
    expect(moved.get('c')).toMatchObject({ parentId: null, order: 3 });
  });
});

describe('deleteLine', () => {
  it('removes a section with everything below it', () => {
    const lines = sampleSchedule();
    const removal = deleteLine(lines, buildIndex(lines), none, '1')!;
    expect(removal.removed.sort()).toEqual(['1', '1.1', '1.2', '1.2.1']);
    expect(removal.lines.map((line) => line.id)).toEqual(['2']);
  });
});
