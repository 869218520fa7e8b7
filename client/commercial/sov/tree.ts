// The schedule as a tree: lines grouped under their sections and sorted by `order`. Every other
// module reads the schedule through this index, so they all agree on where a line is shown.

import type { ScheduleLine } from './types';

/** The key of the root in `children`. */
export const ROOT = null;
export type ParentKey = string | null;

export interface TreeIndex {
  byId: Map<string, ScheduleLine>;
  /** Each parent's lines in shown order; `ROOT` holds the top level. */
  children: Map<ParentKey, ScheduleLine[]>;
  /** Where each line is shown: its section, or null at the root. */
  parentOf: Map<string, ParentKey>;
  /** 0 at the root, one more per enclosing section, as shown (not as stored in `level`). */
  depth: Map<string, number>;
  /** Every line, depth first in shown order. */
  ordered: ScheduleLine[];
}

const EMPTY: readonly ScheduleLine[] = [];

export function buildIndex(lines: readonly ScheduleLine[]): TreeIndex {
  const byId = new Map<string, ScheduleLine>();
  for (const line of lines) if (!byId.has(line.id)) byId.set(line.id, line);

  // Only a section can hold lines. A line whose section is missing (or is an item, or is the line
  // itself) is shown at the root rather than lost.
  const stored = new Map<string, ParentKey>();
  for (const line of byId.values()) {
    const parent = line.parentId ? byId.get(line.parentId) : undefined;
    stored.set(line.id, parent && parent.type === 'section' && parent.id !== line.id ? parent.id : ROOT);
  }

  const position = new Map<string, number>();
  lines.forEach((line, index) => {
    if (!position.has(line.id)) position.set(line.id, index);
  });
  const byOrder = (a: ScheduleLine, b: ScheduleLine) =>
    orderOf(a) - orderOf(b) || (position.get(a.id) ?? 0) - (position.get(b.id) ?? 0);

  const grouped = new Map<ParentKey, ScheduleLine[]>();
  for (const line of byId.values()) {
    const key = stored.get(line.id) ?? ROOT;
    let list = grouped.get(key);
    if (!list) grouped.set(key, (list = []));
    list.push(line);
  }
  for (const list of grouped.values()) list.sort(byOrder);

  const parentOf = new Map<string, ParentKey>();
  const depth = new Map<string, number>();
  const ordered: ScheduleLine[] = [];
  const children = new Map<ParentKey, ScheduleLine[]>();
  children.set(ROOT, []);

  // Depth first without recursion: schedules can nest deeply and be thousands of lines long.
  const visit = (start: ScheduleLine, parent: ParentKey, startDepth: number) => {
    const stack: Array<[ScheduleLine, ParentKey, number]> = [[start, parent, startDepth]];
    while (stack.length) {
      const [line, lineParent, lineDepth] = stack.pop()!;
      if (depth.has(line.id)) continue;
      parentOf.set(line.id, lineParent);
      depth.set(line.id, lineDepth);
      ordered.push(line);
      const siblings = children.get(lineParent);
      if (siblings) siblings.push(line);
      else children.set(lineParent, [line]);
      const below = grouped.get(line.id);
      if (below) for (let index = below.length - 1; index >= 0; index -= 1) stack.push([below[index], line.id, lineDepth + 1]);
    }
  };
  for (const line of grouped.get(ROOT) ?? EMPTY) visit(line, ROOT, 0);

  // Lines whose sections enclose each other in a ring are not reached from the root; the ring is
  // broken at its first line in the given order, which is shown at the root.
  if (depth.size < byId.size) {
    const stranded = [...byId.values()].filter((line) => !depth.has(line.id)).sort(byOrder);
    for (const line of stranded) if (!depth.has(line.id)) visit(line, ROOT, 0);
  }
  // A ring's first line joins the root after the others; keep the root in order.
  children.get(ROOT)!.sort(byOrder);

  return { byId, children, parentOf, depth, ordered };
}

export function orderOf(line: { order: number }): number {
  return Number.isFinite(line.order) ? line.order : 0;
}

export function childrenOf(index: TreeIndex, parent: ParentKey): readonly ScheduleLine[] {
  return index.children.get(parent) ?? EMPTY;
}

/** The line's siblings in shown order, the line itself included. */
export function siblingsOf(index: TreeIndex, id: string): readonly ScheduleLine[] {
  return childrenOf(index, index.parentOf.get(id) ?? ROOT);
}

/** The sections enclosing a line, nearest first. */
export function ancestorsOf(index: TreeIndex, id: string): string[] {
  const found: string[] = [];
  let parent = index.parentOf.get(id) ?? ROOT;
  while (parent !== ROOT) {
    found.push(parent);
    parent = index.parentOf.get(parent) ?? ROOT;
  }
  return found;
}

/** Every line below a section, at any depth. */
export function descendantsOf(index: TreeIndex, id: string): string[] {
  const found: string[] = [];
  const stack = [...childrenOf(index, id)];
  while (stack.length) {
    const line = stack.pop()!;
    found.push(line.id);
    stack.push(...childrenOf(index, line.id));
  }
  return found;
}

export function isWithin(index: TreeIndex, id: string, ancestorId: string): boolean {
  return id === ancestorId || ancestorsOf(index, id).includes(ancestorId);
}

export interface VisibleRow {
  line: ScheduleLine;
  depth: number;
  hasChildren: boolean;
}

/** The rows on screen: every line in shown order except those inside a collapsed section. */
export function visibleRows(index: TreeIndex, collapsed: ReadonlySet<string>): VisibleRow[] {
  const rows: VisibleRow[] = [];
  let hiddenBelowDepth = Infinity;
  for (const line of index.ordered) {
    const depth = index.depth.get(line.id) ?? 0;
    if (depth > hiddenBelowDepth) continue;
    hiddenBelowDepth = Infinity;
    const hasChildren = childrenOf(index, line.id).length > 0;
    rows.push({ line, depth, hasChildren });
    if (line.type === 'section' && collapsed.has(line.id)) hiddenBelowDepth = depth;
  }
  return rows;
}

/** The sections a line can be placed in, in shown order, with their depth for indenting. */
export function sectionsInOrder(index: TreeIndex, excludeWithin?: string): Array<{ line: ScheduleLine; depth: number }> {
  const found: Array<{ line: ScheduleLine; depth: number }> = [];
  for (const line of index.ordered) {
    if (line.type !== 'section') continue;
    if (excludeWithin && isWithin(index, line.id, excludeWithin)) continue;
    found.push({ line, depth: index.depth.get(line.id) ?? 0 });
  }
  return found;
}
