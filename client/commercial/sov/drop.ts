// Where a dragged line lands. The row under the pointer and the part of it the pointer is over give
// the place; moving the pointer left of where the drag started lifts the place out of enclosing
// sections, one level per indent step.

import { canPlaceIn, levelIn } from './moves';
import { childrenOf, siblingsOf, type ParentKey, type TreeIndex } from './tree';

export type DropZone = 'before' | 'after' | 'into';

/** A press becomes a drag only beyond this distance, so a click on the handle stays a click. */
export const DRAG_THRESHOLD_PX = 5;
/** A press that does not become a drag selects the row after this delay. */
export const PRESS_SELECT_DELAY_MS = 50;
/** One level of indent on screen, and the horizontal step that lifts a drop one level up. */
export const INDENT_PX = 24;

export function isDrag(dx: number, dy: number): boolean {
  return Math.abs(dx) > DRAG_THRESHOLD_PX || Math.abs(dy) > DRAG_THRESHOLD_PX;
}

/**
 * The part of a row the pointer is over, from its height fraction (0 at the top): an item takes
 * drops above or below it, a section also in its middle half, which drops into it.
 */
export function dropZone(fraction: number, isSection: boolean): DropZone {
  if (!isSection) return fraction < 0.5 ? 'before' : 'after';
  if (fraction < 0.25) return 'before';
  if (fraction > 0.75) return 'after';
  return 'into';
}

/** How many levels a drop is lifted by a pointer `dx` pixels right (negative: left) of the drag's start. */
export function levelsUp(dx: number): number {
  return dx < 0 ? Math.floor(-dx / INDENT_PX) : 0;
}

export interface DropTarget {
  parent: ParentKey;
  /** Position among the parent's lines, the dragged line left out. */
  position: number;
  /** The depth the line would be shown at, for the drop marker's indent. */
  depth: number;
}

/** The place a drop gives, or null when it would go nowhere new or into the line itself. */
export function resolveDrop(index: TreeIndex, draggedId: string, hoveredId: string, zone: DropZone, up: number): DropTarget | null {
  const hovered = index.byId.get(hoveredId);
  if (!hovered || !index.byId.has(draggedId)) return null;

  let parent: ParentKey;
  let anchor: string | null;
  let side: 'before' | 'after';
  if (zone === 'into' && hovered.type === 'section') {
    parent = hovered.id;
    anchor = null;
    side = 'after';
  } else {
    parent = index.parentOf.get(hovered.id) ?? null;
    anchor = hovered.id;
    side = zone === 'before' ? 'before' : 'after';
  }
  // Each level up: the place right after the section that held it, in that section's parent.
  for (let step = 0; step < up && parent !== null; step += 1) {
    anchor = parent;
    side = 'after';
    parent = index.parentOf.get(parent) ?? null;
  }

  if (anchor === draggedId || !canPlaceIn(index, draggedId, parent)) return null;
  const others = childrenOf(index, parent).filter((line) => line.id !== draggedId);
  let position = others.length;
  if (anchor !== null) {
    const at = others.findIndex((line) => line.id === anchor);
    if (at < 0) return null;
    position = side === 'before' ? at : at + 1;
  }
  const currentParent = index.parentOf.get(draggedId) ?? null;
  if (currentParent === parent && siblingsOf(index, draggedId).findIndex((line) => line.id === draggedId) === position) return null;
  return { parent, position, depth: levelIn(index, parent) };
}
