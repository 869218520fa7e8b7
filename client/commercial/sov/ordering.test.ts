import { describe, expect, it } from 'vitest';
import { availableMoves, moveWithin, placeAt, placeMany, type Sibling } from './ordering';

const siblings = (...orders: number[]): Sibling[] => orders.map((order, at) => ({ id: String.fromCharCode(97 + at), order }));
const sorted = (list: Sibling[]) => [...list].sort((a, b) => a.order - b.order);
const apply = (list: Sibling[], update: Map<string, number> | null) =>
  sorted(list.map((sibling) => ({ id: sibling.id, order: update?.get(sibling.id) ?? sibling.order })));

describe('moveWithin', () => {
  it('moving the third, then the second of orders 0, 1, 2 to the top gives -1000, then -2000', () => {
    let list = siblings(0, 1, 2);
    const first = moveWithin(list, 'c', 'top');
    expect(first).toEqual(new Map([['c', -1000]]));
    list = apply(list, first);
    const second = moveWithin(list, 'b', 'top');
    expect(second).toEqual(new Map([['b', -2000]]));
    expect(apply(list, second).map((sibling) => sibling.id)).toEqual(['b', 'c', 'a']);
  });

  it.each([
    ['top', 'b', 0 - 1000],
    ['bottom', 'a', 20 + 1000],
    ['up from the second place', 'b', 0 - 1000],
    ['up from further down', 'c', (0 + 10) / 2],
    ['down from the second-last place', 'b', 20 + 1000],
    ['down from further up', 'a', (10 + 20) / 2]
  ] as const)('%s', (name, id, expected) => {
    const direction = name.split(' ')[0] as 'top' | 'bottom' | 'up' | 'down';
    expect(moveWithin(siblings(0, 10, 20), id, direction)?.get(id)).toBe(expected);
  });

  it('offers no upward move for the first line and no downward move for the last', () => {
    const list = siblings(0, 1, 2);
    expect(availableMoves(list, 'a')).toEqual({ up: false, top: false, down: true, bottom: true });
    expect(availableMoves(list, 'c')).toEqual({ up: true, top: true, down: false, bottom: false });
    expect(availableMoves(siblings(0), 'a')).toEqual({ up: false, top: false, down: false, bottom: false });
    expect(moveWithin(list, 'a', 'up')).toBeNull();
  });

  it('spaces the siblings out afresh when equal orders leave no room between them', () => {
    const list = siblings(5, 5, 5);
    const update = moveWithin(list, 'c', 'up');
    expect(apply(list, update).map((sibling) => sibling.id)).toEqual(['a', 'c', 'b']);
    expect(update?.get('b')).toBe(1000);
  });
});

describe('placeAt', () => {
  it.each([
    ['no siblings', [], 0, 0],
    ['first', [4, 8], 0, 3],
    ['last', [4, 8], 2, 9],
    ['between', [4, 8], 1, 6]
  ] as const)('%s', (_name, orders, index, expected) => {
    expect(placeAt(siblings(...orders), 'x', index)).toEqual(new Map([['x', expected]]));
  });

  it('spaces the siblings out once halving the gap would land on a neighbour', () => {
    const low = 1;
    const high = 1 + Number.EPSILON;
    const update = placeAt(siblings(0, low, high), 'x', 2);
    expect(update.get('a')).toBeUndefined();
    expect(update.get('b')).toBe(1000);
    expect(update.get('c')).toBe(2000);
    expect(update.get('x')).toBe(1500);
  });

  it('renumbers when repeated halving runs out of room, every line still strictly in order', () => {
    let list = siblings(0, 1);
    let respaced = false;
    for (let round = 0; round < 80; round += 1) {
      const id = `n${round}`;
      // Always just before the last line: the gaps shrink towards 1, where doubles run out first.
      const update = placeAt(list, id, list.length - 1);
      respaced ||= update.size > 1;
      list = apply([...list, { id, order: 0 }], update);
      expect(list[list.length - 2].id).toBe(id);
      expect(list.every((sibling, at) => at === 0 || sibling.order > list[at - 1].order)).toBe(true);
    }
    expect(respaced).toBe(true);
  });
});

describe('placeMany', () => {
  it.each([
    ['at the start: one jump before the first, a bulk step apart', 0, [-1000, -900, -800]],
    ['at the end: one jump after the last', 2, [1010, 1110, 1210]],
    ['between: from the midpoint, steps shrunk to stay before the next sibling', 1, [5, 6.666666666666667, 8.333333333333334]]
  ] as const)('%s', (_name, index, expected) => {
    const update = placeMany(siblings(0, 10), ['x', 'y', 'z'], index);
    expect(['x', 'y', 'z'].map((id) => update.get(id))).toEqual(expected);
  });

  it('keeps many lines placed at the start before the first sibling', () => {
    const ids = Array.from({ length: 25 }, (_, at) => `m${at}`);
    const update = placeMany(siblings(0), ids, 0);
    const orders = ids.map((id) => update.get(id)!);
    expect(orders[0]).toBe(-1000);
    expect(orders.every((order, at) => order < 0 && (at === 0 || order > orders[at - 1]))).toBe(true);
  });
});
