import { describe, expect, it } from 'vitest';
import {
  changedPlacements,
  codeRows,
  codeTree,
  dropTarget,
  levelUnder,
  moveCode,
  moveSelected,
  nextOrder,
  parentOptions,
  placeCode
} from './code-tree';
import type { CostCode } from './types';

function code(id: string, order: number, parentCostCodeId: string | null = null, level = parentCostCodeId ? 2 : 1): CostCode {
  return { id, code: id.toUpperCase(), name: `Name ${id}`, description: null, parentCostCodeId, level, order, organisationId: 'o1' };
}

// Given out of order on purpose: the tree sorts siblings by `order`.
const CODES = [
  code('b', 20),
  code('a', 10),
  code('a2', 7, 'a'),
  code('a1', 3, 'a'),
  code('a1x', 1, 'a1', 3),
  code('c', 30),
  code('c1', 1, 'c'),
  code('c2', 2, 'c'),
  code('c3', 3, 'c')
];

const shown = (codes: readonly CostCode[], collapsed: string[] = []) =>
  codeRows(codeTree(codes), new Set(collapsed)).map((row) => `${'  '.repeat(row.depth)}${row.code.id}`);
const orderOf = (codes: readonly CostCode[] | null, id: string) => codes?.find((c) => c.id === id)?.order;

describe('the cost code tree', () => {
  it('shows siblings by order and each code indented under its parent', () => {
    expect(shown(CODES)).toEqual(['a', '  a1', '    a1x', '  a2', 'b', 'c', '  c1', '  c2', '  c3']);
  });

  it('hides the codes below a collapsed parent', () => {
    expect(shown(CODES, ['a', 'c'])).toEqual(['a', 'b', 'c']);
  });

  it('moves three selected codes to the end of a parent whose last child has order 7', () => {
    const moved = moveSelected(CODES, ['c3', 'c1', 'c2'], 'a', { kind: 'last' });
    expect(['c1', 'c2', 'c3'].map((id) => orderOf(moved, id))).toEqual([1007, 1107, 1207]);
    expect(moved.filter((c) => c.parentCostCodeId === 'a').map((c) => c.level)).toEqual([2, 2, 2, 2, 2]);
  });

  it.each([
    ['first', { kind: 'first' } as const, [-997, -897]],
    ['after a1 (midpoint up to a2)', { kind: 'after', id: 'a1' } as const, [5, 5 + 1]],
    ['at the root end', { kind: 'last' } as const, [1030, 1130]]
  ])('places bulk moves %s', (_name, position, orders) => {
    const parent = _name === 'at the root end' ? null : 'a';
    const moved = moveSelected(CODES, ['c1', 'c2'], parent, position);
    expect([orderOf(moved, 'c1'), orderOf(moved, 'c2')]).toEqual(orders);
  });

  it.each([
    ['top', 10 - 1000],
    ['bottom', 30 + 1000],
    ['up', (10 + (10 - 2000)) / 2],
    ['down', 30 + 1000]
  ] as const)('moves b to the %s with the schedule ordering rules', (direction, order) => {
    expect(orderOf(moveCode(CODES, 'b', direction), 'b')).toBe(order);
  });

  it('refuses moves that do not apply', () => {
    expect(moveCode(CODES, 'a', 'up')).toBeNull();
    expect(moveCode(CODES, 'c', 'bottom')).toBeNull();
  });

  it('never puts a code into itself or below itself', () => {
    expect(placeCode(CODES, 'a', 'a1x', 0)).toBeNull();
    expect(placeCode(CODES, 'a', 'a', 0)).toBeNull();
    const tree = codeTree(CODES);
    expect(dropTarget(tree, 'a', 'a1', 'into', 0)).toBeNull();
    expect(parentOptions(tree, ['a']).map((o) => o.id)).toEqual(['b', 'c', 'c1', 'c2', 'c3']);
  });

  it('drops onto a code as its last child, with the level that goes with it', () => {
    const tree = codeTree(CODES);
    const target = dropTarget(tree, 'b', 'a1', 'into', 0);
    expect(target).toEqual({ parentId: 'a1', position: 1, depth: 2 });
    const moved = placeCode(CODES, 'b', target!.parentId, target!.position);
    expect(moved?.find((c) => c.id === 'b')).toMatchObject({ parentCostCodeId: 'a1', level: 3, order: 2 });
    expect(changedPlacements(CODES, moved!)).toEqual([{ id: 'b', order: 2, parentCostCodeId: 'a1' }]);
  });

  it('keeps the levels below a moved code relative to it', () => {
    const moved = placeCode(CODES, 'a1', null, 0)!;
    expect(moved.find((c) => c.id === 'a1')?.level).toBe(1);
    expect(moved.find((c) => c.id === 'a1x')?.level).toBe(2);
  });

  it('gives a new code the largest order + 1 and its parent level + 1', () => {
    expect(nextOrder(CODES)).toBe(31);
    expect(nextOrder([])).toBe(1);
    expect(levelUnder(CODES, 'a1')).toBe(3);
    expect(levelUnder(CODES, null)).toBe(1);
  });
});
