// The outline of a program: the tree built from the flat task list, the rows it shows, and the
// edits that move tasks about in it (add positions, indent, outdent, delete). Edits return small
// patches rather than a new list, so the editor can apply them, record them for undo and save only
// what changed.

import type { Dependency, Task } from './model';

export type OutlineTask = Pick<Task, 'id' | 'parentId' | 'sortOrder' | 'outlineLevel'>;

export interface OutlineNode<T extends OutlineTask> {
  task: T;
  parent: OutlineNode<T> | null;
  children: OutlineNode<T>[];
  /** Depth in the tree as built (0 at the root). */
  depth: number;
}

export interface Outline<T extends OutlineTask> {
  roots: OutlineNode<T>[];
  nodes: Map<string, OutlineNode<T>>;
}

export interface OutlineRow<T extends OutlineTask> {
  task: T;
  depth: number;
  /** Position from 1 among the rows shown. */
  rowNumber: number;
  hasChildren: boolean;
}

export interface TaskPatch {
  id: string;
  changes: Partial<Pick<Task, 'parentId' | 'sortOrder' | 'outlineLevel'>>;
}

/** The numeric value of a stored position; text that is not a number orders as 0. */
export function sortValue(sortOrder: string | number | null | undefined): number {
  if (typeof sortOrder === 'number') return Number.isFinite(sortOrder) ? sortOrder : 0;
  if (typeof sortOrder !== 'string' || sortOrder.trim() === '') return 0;
  const value = Number(sortOrder);
  return Number.isFinite(value) ? value : 0;
}

export const sortText = (value: number): string => String(value);

/**
 * The tree of a flat task list. Siblings follow their position values (ties keep list order). A task
 * whose parent is missing, or is itself, stands at the root; so does one task of any loop of parents,
 * so no task drops out of the outline.
 */
export function buildOutline<T extends OutlineTask>(tasks: readonly T[]): Outline<T> {
  const nodes = new Map<string, OutlineNode<T>>();
  const listed: OutlineNode<T>[] = [];
  for (const task of tasks) {
    if (nodes.has(task.id)) continue;
    const node: OutlineNode<T> = { task, parent: null, children: [], depth: 0 };
    nodes.set(task.id, node);
    listed.push(node);
  }
  const kids = new Map<OutlineNode<T>, OutlineNode<T>[]>();
  const roots: OutlineNode<T>[] = [];
  for (const node of listed) {
    const parentId = node.task.parentId;
    const parent = parentId === null || parentId === undefined || parentId === node.task.id ? undefined : nodes.get(parentId);
    if (!parent) {
      roots.push(node);
      continue;
    }
    const list = kids.get(parent);
    if (list) list.push(node);
    else kids.set(parent, [node]);
  }
  const bySortValue = (list: OutlineNode<T>[]) => {
    const values = new Map(list.map((node) => [node, sortValue(node.task.sortOrder)]));
    return list.sort((a, b) => values.get(a)! - values.get(b)!);
  };

  const seen = new Set<OutlineNode<T>>();
  const attach = (top: OutlineNode<T>) => {
    seen.add(top);
    const stack = [top];
    while (stack.length > 0) {
      const node = stack.pop()!;
      const children = bySortValue((kids.get(node) ?? []).filter((child) => !seen.has(child)));
      for (const child of children) {
        seen.add(child);
        child.parent = node;
        child.depth = node.depth + 1;
        stack.push(child);
      }
      node.children = children;
    }
  };
  bySortValue(roots);
  for (const root of roots) attach(root);
  // Whatever is left hangs in or below a loop of parents: lift one task of the loop to the root.
  for (const node of listed) {
    if (seen.has(node)) continue;
    const walked = new Set<OutlineNode<T>>();
    let inLoop = node;
    while (!walked.has(inLoop)) {
      walked.add(inLoop);
      inLoop = nodes.get(inLoop.task.parentId!)!;
    }
    inLoop.parent = null;
    inLoop.depth = 0;
    roots.push(inLoop);
    attach(inLoop);
  }
  return { roots, nodes };
}

/** The rows shown: depth first, entering only expanded summaries (all of them unless told). */
export function visibleRows<T extends OutlineTask>(outline: Outline<T>, isExpanded: (id: string) => boolean = () => true): OutlineRow<T>[] {
  const rows: OutlineRow<T>[] = [];
  const stack: OutlineNode<T>[] = [];
  for (let at = outline.roots.length - 1; at >= 0; at -= 1) stack.push(outline.roots[at]);
  while (stack.length > 0) {
    const node = stack.pop()!;
    const hasChildren = node.children.length > 0;
    rows.push({ task: node.task, depth: node.depth, rowNumber: rows.length + 1, hasChildren });
    if (hasChildren && isExpanded(node.task.id)) for (let at = node.children.length - 1; at >= 0; at -= 1) stack.push(node.children[at]);
  }
  return rows;
}

export function rowNumbers<T extends OutlineTask>(rows: readonly OutlineRow<T>[]): Map<string, number> {
  return new Map(rows.map((row) => [row.task.id, row.rowNumber]));
}

/** The task and everything below it, the task first, depth first. */
export function withDescendants<T extends OutlineTask>(node: OutlineNode<T>): OutlineNode<T>[] {
  const found: OutlineNode<T>[] = [];
  const stack = [node];
  while (stack.length > 0) {
    const next = stack.pop()!;
    found.push(next);
    for (let at = next.children.length - 1; at >= 0; at -= 1) stack.push(next.children[at]);
  }
  return found;
}

// Positions.

export interface Sibling {
  id: string;
  value: number;
}

export interface Placement {
  /** The position value of the placed task. */
  value: number;
  /** Siblings given new values because the gap had run out, in sibling order. */
  renumbered: Sibling[];
}

/** One more than the largest sibling value, or 0 for the first child. */
export function appendValue(siblings: readonly Sibling[]): number {
  if (siblings.length === 0) return 0;
  let largest = -Infinity;
  for (const sibling of siblings) largest = Math.max(largest, sibling.value);
  const next = largest + 1;
  return Number.isFinite(next) ? next : 0;
}

const between = (value: number, low: number, high: number) => Number.isFinite(value) && value > low && value < high;

function valueAt(siblings: readonly Sibling[], index: number): number | null {
  if (siblings.length === 0) return 0;
  if (index <= 0) {
    const first = siblings[0].value;
    return between(first - 1, -Infinity, first) ? first - 1 : null;
  }
  if (index >= siblings.length) {
    const last = siblings[siblings.length - 1].value;
    return between(last + 1, last, Infinity) ? last + 1 : null;
  }
  const low = siblings[index - 1].value;
  const high = siblings[index].value;
  const middle = (low + high) / 2;
  return between(middle, low, high) ? middle : null;
}

/**
 * The value for a task placed at `index` among `siblings` (in order, the placed task left out): 0
 * without siblings, one below the first, one above the last, else halfway between the neighbours.
 * When floating point can no longer tell the halfway value from a neighbour (or neighbours share a
 * value), the siblings are numbered afresh 0, 1, 2... with the placed task in its slot.
 */
export function placeAmong(siblings: readonly Sibling[], index: number): Placement {
  const value = valueAt(siblings, index);
  if (value !== null) return { value, renumbered: [] };
  const slot = Math.max(0, Math.min(index, siblings.length));
  const renumbered: Sibling[] = [];
  siblings.forEach((sibling, at) => {
    const fresh = at < slot ? at : at + 1;
    if (sibling.value !== fresh) renumbered.push({ id: sibling.id, value: fresh });
  });
  return { value: slot, renumbered };
}

const siblingsOf = <T extends OutlineTask>(list: readonly OutlineNode<T>[]): Sibling[] =>
  list.map((node) => ({ id: node.task.id, value: sortValue(node.task.sortOrder) }));

const renumberPatches = (renumbered: readonly Sibling[]): TaskPatch[] =>
  renumbered.map((sibling) => ({ id: sibling.id, changes: { sortOrder: sortText(sibling.value) } }));

export interface NewTaskPosition {
  parentId: string | null;
  outlineLevel: number;
  sortOrder: string;
  /** Siblings that had to be numbered afresh to make room. */
  patches: TaskPatch[];
}

/**
 * Where a new task goes: beside the active task (below it, or above it), under the same parent and at
 * the same level; without one, at the end of the root.
 */
export function newTaskPosition<T extends OutlineTask>(outline: Outline<T>, anchorId: string | null, where: 'below' | 'above' = 'below'): NewTaskPosition {
  const anchor = anchorId === null ? undefined : outline.nodes.get(anchorId);
  if (!anchor) return { parentId: null, outlineLevel: 0, sortOrder: sortText(appendValue(siblingsOf(outline.roots))), patches: [] };
  const siblings = anchor.parent ? anchor.parent.children : outline.roots;
  const index = siblings.indexOf(anchor) + (where === 'below' ? 1 : 0);
  const placement = placeAmong(siblingsOf(siblings), index);
  return {
    parentId: anchor.parent ? anchor.parent.task.id : null,
    outlineLevel: anchor.task.outlineLevel,
    sortOrder: sortText(placement.value),
    patches: renumberPatches(placement.renumbered)
  };
}

export interface OutlineEdit {
  patches: TaskPatch[];
  /** A summary the editor should expand (the new parent after an indent). */
  expandId: string | null;
}

function levelPatches<T extends OutlineTask>(node: OutlineNode<T>, shift: number): TaskPatch[] {
  return withDescendants(node).map((each) => ({ id: each.task.id, changes: { outlineLevel: Math.max(0, each.task.outlineLevel + shift) } }));
}

/** Makes the task the last child of the sibling just above it; null for a first child. */
export function indentTask<T extends OutlineTask>(outline: Outline<T>, id: string): OutlineEdit | null {
  const node = outline.nodes.get(id);
  if (!node) return null;
  const siblings = node.parent ? node.parent.children : outline.roots;
  const index = siblings.indexOf(node);
  if (index <= 0) return null;
  const parent = siblings[index - 1];
  const patches = levelPatches(node, 1);
  patches[0].changes.parentId = parent.task.id;
  patches[0].changes.sortOrder = sortText(appendValue(siblingsOf(parent.children)));
  return { patches, expandId: parent.task.id };
}

/** Moves the task to its grandparent, right after its former parent; null at the root. */
export function outdentTask<T extends OutlineTask>(outline: Outline<T>, id: string): OutlineEdit | null {
  const node = outline.nodes.get(id);
  if (!node?.parent) return null;
  const parent = node.parent;
  const grandparent = parent.parent;
  const siblings = (grandparent ? grandparent.children : outline.roots).filter((each) => each !== node);
  const placement = placeAmong(siblingsOf(siblings), siblings.indexOf(parent) + 1);
  const patches = [...renumberPatches(placement.renumbered), ...levelPatches(node, -1)];
  const own = patches.find((patch) => patch.id === id)!;
  own.changes.parentId = grandparent ? grandparent.task.id : null;
  own.changes.sortOrder = sortText(placement.value);
  return { patches, expandId: null };
}

/** Applies patches to a task list; untouched tasks keep their objects. */
export function applyPatches<T extends OutlineTask>(tasks: readonly T[], patches: readonly TaskPatch[]): T[] {
  if (patches.length === 0) return tasks.slice();
  const merged = new Map<string, TaskPatch['changes']>();
  for (const patch of patches) merged.set(patch.id, { ...merged.get(patch.id), ...patch.changes });
  return tasks.map((task) => {
    const changes = merged.get(task.id);
    return changes ? { ...task, ...changes } : task;
  });
}

/** Merges patches of one task into one, in order, for saving. */
export function mergePatches(patches: readonly TaskPatch[]): TaskPatch[] {
  const merged = new Map<string, TaskPatch['changes']>();
  for (const patch of patches) merged.set(patch.id, { ...merged.get(patch.id), ...patch.changes });
  return [...merged].map(([id, changes]) => ({ id, changes }));
}

/**
 * Indents or outdents every selected task, in row order (outdents from the bottom up, so tasks moved
 * out of one parent keep their order). A task whose ancestor is also selected moves with it.
 */
export function shiftTasks<T extends OutlineTask>(
  tasks: readonly T[],
  ids: Iterable<string>,
  direction: 'indent' | 'outdent'
): { tasks: T[]; patches: TaskPatch[]; expandIds: string[] } {
  const selected = new Set(ids);
  const outline = buildOutline(tasks);
  const order = visibleRows(outline)
    .map((row) => outline.nodes.get(row.task.id)!)
    .filter((node) => selected.has(node.task.id))
    .filter((node) => {
      for (let up = node.parent; up; up = up.parent) if (selected.has(up.task.id)) return false;
      return true;
    })
    .map((node) => node.task.id);
  if (direction === 'outdent') order.reverse();
  let current = tasks.slice();
  const patches: TaskPatch[] = [];
  const expandIds: string[] = [];
  for (const id of order) {
    const tree = buildOutline(current);
    const edit = direction === 'indent' ? indentTask(tree, id) : outdentTask(tree, id);
    if (!edit) continue;
    current = applyPatches(current, edit.patches);
    patches.push(...edit.patches);
    if (edit.expandId !== null) expandIds.push(edit.expandId);
  }
  return { tasks: current, patches: mergePatches(patches), expandIds };
}

export interface Deletion<T extends OutlineTask, D extends Pick<Dependency, 'id' | 'fromTaskId' | 'toTaskId'>> {
  tasks: T[];
  dependencies: D[];
  /** The deleted tasks: each chosen task followed by its descendants. */
  removedTasks: T[];
  removedDependencies: D[];
}

/** Deletes the tasks, all their descendants and every dependency that touches any of them. */
export function deleteTasks<T extends OutlineTask, D extends Pick<Dependency, 'id' | 'fromTaskId' | 'toTaskId'>>(
  tasks: readonly T[],
  dependencies: readonly D[],
  ids: Iterable<string>
): Deletion<T, D> {
  const outline = buildOutline(tasks);
  const gone = new Set<string>();
  const removedTasks: T[] = [];
  for (const id of ids) {
    const node = outline.nodes.get(id);
    if (!node || gone.has(id)) continue;
    for (const each of withDescendants(node)) {
      if (gone.has(each.task.id)) continue;
      gone.add(each.task.id);
      removedTasks.push(each.task);
    }
  }
  const removedDependencies = dependencies.filter((link) => gone.has(link.fromTaskId) || gone.has(link.toTaskId));
  return {
    tasks: tasks.filter((task) => !gone.has(task.id)),
    dependencies: dependencies.filter((link) => !gone.has(link.fromTaskId) && !gone.has(link.toTaskId)),
    removedTasks,
    removedDependencies
  };
}
