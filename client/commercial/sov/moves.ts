// Moving and removing lines in the schedule: each function takes the lines and returns the changed
// copy, or null when the change is refused (a locked line, a section dropped into itself).

import { asSiblings, moveWithin, placeAt, placeMany, type OrderUpdate } from './ordering';
import { childrenOf, descendantsOf, isWithin, siblingsOf, type ParentKey, type TreeIndex } from './tree';
import type { ScheduleLine } from './types';

export type MoveDirection = 'up' | 'down' | 'top' | 'bottom';

export function withOrders(lines: readonly ScheduleLine[], update: OrderUpdate): ScheduleLine[] {
  return lines.map((line) => (update.has(line.id) ? { ...line, order: update.get(line.id)! } : line));
}

/** The level a line takes inside `parent`. */
export function levelIn(index: TreeIndex, parent: ParentKey): number {
  return parent === null ? 0 : (index.depth.get(parent) ?? 0) + 1;
}

/** A line goes into a section or to the root, never into itself or a section below it. */
export function canPlaceIn(index: TreeIndex, id: string, parent: ParentKey): boolean {
  if (!index.byId.has(id)) return false;
  if (parent === null) return true;
  const target = index.byId.get(parent);
  return target !== undefined && target.type === 'section' && !isWithin(index, parent, id);
}

/**
 * Puts lines under `parent` with the level that goes with it; the lines below a moved section
 * keep their depth relative to it, so every stored level still matches its place.
 */
function reparent(lines: readonly ScheduleLine[], index: TreeIndex, ids: readonly string[], parent: ParentKey): ScheduleLine[] {
  const level = levelIn(index, parent);
  const changes = new Map<string, { parentId?: ParentKey; level: number }>();
  for (const id of ids) {
    const depth = index.depth.get(id) ?? 0;
    changes.set(id, { parentId: parent, level });
    for (const below of descendantsOf(index, id)) changes.set(below, { level: level + (index.depth.get(below) ?? 0) - depth });
  }
  return lines.map((line) => {
    const change = changes.get(line.id);
    if (!change) return line;
    const next = { ...line, level: change.level };
    if (change.parentId !== undefined) next.parentId = change.parentId;
    return next;
  });
}

export function moveLine(
  lines: readonly ScheduleLine[],
  index: TreeIndex,
  locked: ReadonlySet<string>,
  id: string,
  direction: MoveDirection
): ScheduleLine[] | null {
  if (locked.has(id) || !index.byId.has(id)) return null;
  const update = moveWithin(asSiblings(siblingsOf(index, id)), id, direction);
  return update ? withOrders(lines, update) : null;
}

/** Places one line at `position` among the lines of `parent` (counted without the line itself). */
export function relocate(
  lines: readonly ScheduleLine[],
  index: TreeIndex,
  locked: ReadonlySet<string>,
  id: string,
  parent: ParentKey,
  position: number
): ScheduleLine[] | null {
  if (locked.has(id) || !canPlaceIn(index, id, parent)) return null;
  const others = childrenOf(index, parent).filter((line) => line.id !== id);
  return reparent(withOrders(lines, placeAt(asSiblings(others), id, position)), index, [id], parent);
}

/**
 * Places several lines together at `position` among the other lines of `parent`, in the order
 * they are shown now. Locked lines and lines that cannot go there are left where they are.
 */
export function relocateMany(
  lines: readonly ScheduleLine[],
  index: TreeIndex,
  locked: ReadonlySet<string>,
  ids: Iterable<string>,
  parent: ParentKey,
  position: number
): ScheduleLine[] {
  const wanted = new Set(ids);
  const moving = index.ordered
    .filter((line) => wanted.has(line.id) && !locked.has(line.id) && canPlaceIn(index, line.id, parent))
    .map((line) => line.id);
  if (moving.length === 0) return [...lines];
  const chosen = new Set(moving);
  const others = childrenOf(index, parent).filter((line) => !chosen.has(line.id));
  return reparent(withOrders(lines, placeMany(asSiblings(others), moving, position)), index, moving, parent);
}

export interface Removal {
  lines: ScheduleLine[];
  removed: string[];
}

/** Removes a line and everything below it; refused for a locked line. */
export function deleteLine(lines: readonly ScheduleLine[], index: TreeIndex, locked: ReadonlySet<string>, id: string): Removal | null {
  if (locked.has(id) || !index.byId.has(id)) return null;
  const removed = [id, ...descendantsOf(index, id)];
  // A section is locked when anything below it is, so nothing removed here is locked.
  const gone = new Set(removed);
  return { lines: lines.filter((line) => !gone.has(line.id)), removed };
}
