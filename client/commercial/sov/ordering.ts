// Where a moved line goes among its siblings. A move gives the line a new `order` and leaves the
// others alone, so a save changes as little as possible; only when the numbers between two
// neighbours have run out (halving a gap again would land on a neighbour) are the siblings spaced
// out afresh.

import { orderOf } from './tree';

export interface Sibling {
  id: string;
  order: number;
}

/** New orders by line id: the moved line, and the siblings too when they had to be spaced out. */
export type OrderUpdate = Map<string, number>;

/** The spacing given to siblings that are numbered afresh. */
export const RESPACE_STEP = 1000;
/** How far "Move to top"/"Move to bottom" and the first "Move up"/"Move down" step past a neighbour. */
export const JUMP = 1000;
/** The gap between lines placed together by a bulk move. */
export const BULK_STEP = 100;

export function asSiblings(lines: ReadonlyArray<{ id: string; order: number }>): Sibling[] {
  return lines.map((line) => ({ id: line.id, order: orderOf(line) }));
}

function respaced(siblings: readonly Sibling[]): Sibling[] {
  return siblings.map((sibling, index) => ({ id: sibling.id, order: index * RESPACE_STEP }));
}

function changesFrom(before: readonly Sibling[], after: readonly Sibling[]): OrderUpdate {
  const update: OrderUpdate = new Map();
  after.forEach((sibling, index) => {
    if (sibling.order !== before[index].order) update.set(sibling.id, sibling.order);
  });
  return update;
}

const strictlyBetween = (value: number, low: number, high: number) =>
  Number.isFinite(value) && value > low && value < high;

/**
 * The order for a line placed at `index` among `others` (its new siblings in shown order, the line
 * itself left out): one below the first, one above the last, else halfway between the neighbours.
 */
function orderAt(others: readonly Sibling[], index: number): number | null {
  if (others.length === 0) return 0;
  if (index <= 0) {
    const first = others[0].order;
    return strictlyBetween(first - 1, -Infinity, first) ? first - 1 : null;
  }
  if (index >= others.length) {
    const last = others[others.length - 1].order;
    return strictlyBetween(last + 1, last, Infinity) ? last + 1 : null;
  }
  const low = others[index - 1].order;
  const high = others[index].order;
  const middle = (low + high) / 2;
  return strictlyBetween(middle, low, high) ? middle : null;
}

/** Places `movedId` at `index` among `others`. */
export function placeAt(others: readonly Sibling[], movedId: string, index: number): OrderUpdate {
  const order = orderAt(others, index);
  if (order !== null) return new Map([[movedId, order]]);
  const spaced = respaced(others);
  const update = changesFrom(others, spaced);
  update.set(movedId, orderAt(spaced, index) ?? 0);
  return update;
}

export interface AvailableMoves {
  up: boolean;
  down: boolean;
  top: boolean;
  bottom: boolean;
}

/** The moves that apply: none upwards for the first line of its section, none downwards for the last. */
export function availableMoves(siblings: readonly Sibling[], id: string): AvailableMoves {
  const position = siblings.findIndex((sibling) => sibling.id === id);
  const notFirst = position > 0;
  const notLast = position >= 0 && position < siblings.length - 1;
  return { up: notFirst, top: notFirst, down: notLast, bottom: notLast };
}

type Direction = 'up' | 'down' | 'top' | 'bottom';

/**
 * The candidate order for a move within the siblings (the moved line included, in shown order),
 * and the neighbours it must fall strictly between.
 */
function candidate(siblings: readonly Sibling[], position: number, direction: Direction): [number, number, number] {
  const others = siblings.filter((_, index) => index !== position);
  switch (direction) {
    case 'top': {
      const first = others[0].order;
      return [first - JUMP, -Infinity, first];
    }
    case 'bottom': {
      const last = others[others.length - 1].order;
      return [last + JUMP, last, Infinity];
    }
    case 'up': {
      const above = siblings[position - 1].order;
      // From the second place there is no line two above; one 2000 below makes it a jump of 1000.
      const twoAbove = position >= 2 ? siblings[position - 2].order : above - 2 * JUMP;
      return [(above + twoAbove) / 2, position >= 2 ? twoAbove : -Infinity, above];
    }
    case 'down': {
      const below = siblings[position + 1].order;
      const twoBelow = position + 2 < siblings.length ? siblings[position + 2].order : below + 2 * JUMP;
      return [(below + twoBelow) / 2, below, position + 2 < siblings.length ? twoBelow : Infinity];
    }
  }
}

/**
 * "Move up", "Move down", "Move to top" and "Move to bottom" among the line's siblings (shown
 * order, the line included). Null when the move does not apply.
 */
export function moveWithin(siblings: readonly Sibling[], id: string, direction: Direction): OrderUpdate | null {
  const position = siblings.findIndex((sibling) => sibling.id === id);
  if (position < 0 || !availableMoves(siblings, id)[direction]) return null;
  const [order, low, high] = candidate(siblings, position, direction);
  if (strictlyBetween(order, low, high)) return new Map([[id, order]]);
  const spaced = respaced(siblings);
  const update = changesFrom(siblings, spaced);
  const [next] = candidate(spaced, position, direction);
  update.set(id, next);
  return update;
}

/**
 * Places several lines together, in the given order, at `index` among `others`: from a start one
 * jump before the first sibling, one jump after the last, or halfway between the neighbours, a
 * bulk step apart. When the steps would reach the next sibling they shrink to share the gap.
 */
export function placeMany(others: readonly Sibling[], movedIds: readonly string[], index: number): OrderUpdate {
  const placed = placeManyWithin(others, movedIds, index);
  if (placed) return placed;
  const spaced = respaced(others);
  const update = changesFrom(others, spaced);
  for (const [id, order] of placeManyWithin(spaced, movedIds, index) ?? []) update.set(id, order);
  return update;
}

function placeManyWithin(others: readonly Sibling[], movedIds: readonly string[], index: number): OrderUpdate | null {
  const count = movedIds.length;
  const update: OrderUpdate = new Map();
  if (count === 0) return update;
  const at = Math.max(0, Math.min(index, others.length));
  const low = at > 0 ? others[at - 1].order : -Infinity;
  const high = at < others.length ? others[at].order : Infinity;
  let start: number;
  if (others.length === 0) start = 0;
  else if (at === 0) start = high - JUMP;
  else if (at === others.length) start = low + JUMP;
  else start = (low + high) / 2;
  let step = BULK_STEP;
  if (Number.isFinite(high) && start + (count - 1) * step >= high) step = (high - start) / count;

  let previous = low;
  for (let offset = 0; offset < count; offset += 1) {
    const order = start + offset * step;
    if (!strictlyBetween(order, previous, high)) return null;
    update.set(movedIds[offset], order);
    previous = order;
  }
  return update;
}
