// The cost code hierarchy, read and rearranged with the schedule editor's tree and ordering rules:
// each code is handed to them as a section (any code may hold others), so a move here lands where
// the same move lands in a schedule. Levels are 1-based here and 0-based there.

import { canPlaceIn, moveLine, relocate, relocateMany, type MoveDirection } from '$commercial/sov/moves';
import { resolveDrop, type DropZone } from '$commercial/sov/drop';
import { asSiblings, availableMoves, type AvailableMoves } from '$commercial/sov/ordering';
import { buildIndex, childrenOf, descendantsOf, siblingsOf, type TreeIndex } from '$commercial/sov/tree';
import type { ScheduleLine } from '$commercial/sov/types';
import type { CostCode, CostCodePlacement } from './types';

export type { MoveDirection } from '$commercial/sov/moves';
export type { DropZone } from '$commercial/sov/drop';

export interface CodeTree {
  index: TreeIndex;
  byId: Map<string, CostCode>;
}

function asLine(code: CostCode): ScheduleLine {
  return {
    id: code.id,
    type: 'section',
    parentId: code.parentCostCodeId,
    itemNumber: code.code,
    description: code.name,
    level: Math.max(0, code.level - 1),
    order: code.order
  };
}

export function codeTree(codes: readonly CostCode[]): CodeTree {
  return { index: buildIndex(codes.map(asLine)), byId: new Map(codes.map((code) => [code.id, code])) };
}

/** The codes with the places the tree's lines now have. */
function fromLines(codes: readonly CostCode[], lines: readonly ScheduleLine[]): CostCode[] {
  const placed = new Map(lines.map((line) => [line.id, line]));
  return codes.map((code) => {
    const line = placed.get(code.id);
    if (!line) return code;
    const parent = line.parentId ?? null;
    const level = line.level + 1;
    if (line.order === code.order && parent === code.parentCostCodeId && level === code.level) return code;
    return { ...code, order: line.order, parentCostCodeId: parent, level };
  });
}

const NOTHING_LOCKED: ReadonlySet<string> = new Set();

export interface CodeRow {
  code: CostCode;
  /** 0 at the top; the indent shown. */
  depth: number;
  hasChildren: boolean;
}

/** The rows on screen: siblings by order, every code under its parent, collapsed parents closed. */
export function codeRows(tree: CodeTree, collapsed: ReadonlySet<string>): CodeRow[] {
  const rows: CodeRow[] = [];
  let hiddenBelow = Infinity;
  for (const line of tree.index.ordered) {
    const depth = tree.index.depth.get(line.id) ?? 0;
    if (depth > hiddenBelow) continue;
    hiddenBelow = Infinity;
    const code = tree.byId.get(line.id);
    if (!code) continue;
    const hasChildren = childrenOf(tree.index, line.id).length > 0;
    rows.push({ code, depth, hasChildren });
    if (hasChildren && collapsed.has(line.id)) hiddenBelow = depth;
  }
  return rows;
}

/** Which of the four moves apply to a code where it is now shown. */
export function movesFor(tree: CodeTree, id: string): AvailableMoves {
  return availableMoves(asSiblings(siblingsOf(tree.index, id)), id);
}

/** "Move up", "Move down", "Move to top", "Move to bottom"; null when the move does not apply. */
export function moveCode(codes: readonly CostCode[], id: string, direction: MoveDirection): CostCode[] | null {
  const lines = codes.map(asLine);
  const moved = moveLine(lines, buildIndex(lines), NOTHING_LOCKED, id, direction);
  return moved ? fromLines(codes, moved) : null;
}

export interface CodeDrop {
  parentId: string | null;
  /** Among the parent's codes, the dragged one left out. */
  position: number;
  depth: number;
}

/** Where a drag over `hoveredId` would put `draggedId`; null when nowhere new or inside itself. */
export function dropTarget(tree: CodeTree, draggedId: string, hoveredId: string, zone: DropZone, levelsUp: number): CodeDrop | null {
  const target = resolveDrop(tree.index, draggedId, hoveredId, zone, levelsUp);
  return target ? { parentId: target.parent, position: target.position, depth: target.depth } : null;
}

/** Places one code; null when the parent is the code itself or below it. */
export function placeCode(codes: readonly CostCode[], id: string, parentId: string | null, position: number): CostCode[] | null {
  const lines = codes.map(asLine);
  const moved = relocate(lines, buildIndex(lines), NOTHING_LOCKED, id, parentId, position);
  return moved ? fromLines(codes, moved) : null;
}

/** Where "Move Selected" puts the codes among the target's other children. */
export type BulkPosition = { kind: 'first' } | { kind: 'last' } | { kind: 'after'; id: string };

/**
 * "Move Selected": the chosen codes, in the order shown, go together under `parentId` at the
 * position, a bulk step apart. Codes that cannot go there (the target itself or its parents) stay.
 */
export function moveSelected(codes: readonly CostCode[], ids: Iterable<string>, parentId: string | null, position: BulkPosition): CostCode[] {
  const lines = codes.map(asLine);
  const index = buildIndex(lines);
  const chosen = new Set(ids);
  const others = childrenOf(index, parentId).filter((line) => !chosen.has(line.id));
  let at = others.length;
  if (position.kind === 'first') at = 0;
  else if (position.kind === 'after') {
    const found = others.findIndex((line) => line.id === position.id);
    at = found < 0 ? others.length : found + 1;
  }
  return fromLines(codes, relocateMany(lines, index, NOTHING_LOCKED, chosen, parentId, at));
}

/** The codes whose place differs from the service's copy, as a hierarchy save sends them. */
export function changedPlacements(saved: readonly CostCode[], working: readonly CostCode[]): CostCodePlacement[] {
  const before = new Map(saved.map((code) => [code.id, code]));
  const changed: CostCodePlacement[] = [];
  for (const code of working) {
    const was = before.get(code.id);
    if (!was || was.order !== code.order || was.parentCostCodeId !== code.parentCostCodeId) {
      changed.push({ id: code.id, order: code.order, parentCostCodeId: code.parentCostCodeId });
    }
  }
  return changed;
}

/** A new code goes after every other: the largest order + 1, or 1 for the first. */
export function nextOrder(codes: readonly CostCode[]): number {
  const orders = codes.map((code) => code.order).filter((order) => Number.isFinite(order));
  return orders.length === 0 ? 1 : Math.max(...orders) + 1;
}

/** The level a code takes under `parentId`. */
export function levelUnder(codes: readonly CostCode[], parentId: string | null): number {
  if (!parentId) return 1;
  const parent = codes.find((code) => code.id === parentId);
  return parent ? parent.level + 1 : 1;
}

export interface ParentOption {
  id: string;
  label: string;
  depth: number;
}

/**
 * The codes that can be a parent, in tree order with their indent: never one of `moving` nor
 * anything below them.
 */
export function parentOptions(tree: CodeTree, moving: Iterable<string> = []): ParentOption[] {
  const excluded = new Set<string>();
  for (const id of moving) {
    if (!tree.byId.has(id)) continue;
    excluded.add(id);
    for (const below of descendantsOf(tree.index, id)) excluded.add(below);
  }
  const options: ParentOption[] = [];
  for (const line of tree.index.ordered) {
    const code = tree.byId.get(line.id);
    if (!code || excluded.has(code.id)) continue;
    options.push({ id: code.id, label: `${code.code} - ${code.name}`, depth: tree.index.depth.get(code.id) ?? 0 });
  }
  return options;
}

/** Whether `id` may go under `parentId` (not into itself or below itself). */
export function canMoveInto(tree: CodeTree, id: string, parentId: string | null): boolean {
  return canPlaceIn(tree.index, id, parentId);
}

/** The parents to open so a code can be seen. */
export function ancestorIds(tree: CodeTree, id: string): string[] {
  const found: string[] = [];
  let parent = tree.index.parentOf.get(id) ?? null;
  while (parent !== null) {
    found.push(parent);
    parent = tree.index.parentOf.get(parent) ?? null;
  }
  return found;
}

/** Every code below `id`, at any depth. */
export function codesBelow(tree: CodeTree, id: string): string[] {
  return descendantsOf(tree.index, id);
}
