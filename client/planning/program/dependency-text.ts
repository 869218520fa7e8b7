// The dependency notation of the "Predecessors" and "Successors" cells: a comma-separated list of row
// numbers, each with an optional link type and lag ("3", "3FS+2d", "7SS-1d"). Row numbers are the
// rows shown right now, so a link to a task hidden in a collapsed summary cannot be written; it is
// left out of the text and left alone when the text is edited.

import { LINK_REFUSAL_MESSAGES, linkRefusal, type LinkEnds } from './dependency-rules';
import type { Dependency, DependencyType } from './model';

export type DependencySide = 'predecessors' | 'successors';

export interface DependencyTextItem {
  /** The item as typed, trimmed. */
  text: string;
  rowNumber: number;
  type: DependencyType;
  lagDays: number;
}

export type DependencyTextParse = { ok: true; items: DependencyTextItem[] } | { ok: false; error: string };

export const invalidDependencyMessage = (item: string) => `Invalid dependency: "${item}"`;

const ITEM = /^(\d+)(fs|ss|ff|sf)?(?:([+-]?\d+)d)?$/i;

/** Reads the text; empty items (a trailing comma) are skipped, any other that does not match is an error. */
export function parseDependencyText(text: string): DependencyTextParse {
  const items: DependencyTextItem[] = [];
  for (const raw of text.split(',')) {
    const item = raw.trim();
    if (item === '') continue;
    const match = ITEM.exec(item);
    if (!match) return { ok: false, error: invalidDependencyMessage(item) };
    const lagDays = match[3] === undefined ? 0 : Number(match[3]);
    if (!Number.isSafeInteger(lagDays)) return { ok: false, error: invalidDependencyMessage(item) };
    items.push({ text: item, rowNumber: Number(match[1]), type: (match[2]?.toLowerCase() ?? 'fs') as DependencyType, lagDays: lagDays === 0 ? 0 : lagDays });
  }
  return { ok: true, items };
}

/** One link as written: the row alone for finish-to-start without lag, else row, type and signed lag. */
export function formatDependencyItem(rowNumber: number, type: DependencyType, lagDays: number): string {
  if (type === 'fs' && lagDays === 0) return String(rowNumber);
  return `${rowNumber}${type.toUpperCase()}${lagDays < 0 ? '-' : '+'}${Math.abs(lagDays)}d`;
}

type TextDependency = Pick<Dependency, 'fromTaskId' | 'toTaskId' | 'type' | 'lagDays'>;

const otherEnd = (link: LinkEnds, side: DependencySide) => (side === 'predecessors' ? link.fromTaskId : link.toTaskId);
const ownEnd = (link: LinkEnds, side: DependencySide) => (side === 'predecessors' ? link.toTaskId : link.fromTaskId);

/** The cell text of one task's predecessors or successors. */
export function writeDependencyText(
  dependencies: readonly TextDependency[],
  taskId: string,
  side: DependencySide,
  rowNumberOf: ReadonlyMap<string, number>
): string {
  const items: string[] = [];
  for (const link of dependencies) {
    if (ownEnd(link, side) !== taskId) continue;
    const row = rowNumberOf.get(otherEnd(link, side));
    if (row !== undefined) items.push(formatDependencyItem(row, link.type, link.lagDays));
  }
  return items.join(', ');
}

export interface NewDependency {
  fromTaskId: string;
  toTaskId: string;
  type: DependencyType;
  lagDays: number;
}

export type DependencyTextEdit<D extends TextDependency> = { ok: true; remove: D[]; add: NewDependency[] } | { ok: false; error: string };

/**
 * What an edited cell changes: links of the cell that are gone or changed are removed, new or
 * changed ones are added (a changed type or lag is a removal and an addition). Links to hidden rows
 * stay as they are. Nothing changes when any item is unreadable, names no row, or is refused.
 * `rowTaskIds` holds the task id of each visible row, row 1 first.
 */
export function planDependencyText<D extends TextDependency>(
  text: string,
  taskId: string,
  side: DependencySide,
  dependencies: readonly D[],
  rowTaskIds: readonly string[]
): DependencyTextEdit<D> {
  const parsed = parseDependencyText(text);
  if (!parsed.ok) return parsed;
  const wanted: NewDependency[] = [];
  for (const item of parsed.items) {
    const other = item.rowNumber >= 1 ? rowTaskIds[item.rowNumber - 1] : undefined;
    if (other === undefined) return { ok: false, error: invalidDependencyMessage(item.text) };
    const [fromTaskId, toTaskId] = side === 'predecessors' ? [other, taskId] : [taskId, other];
    wanted.push({ fromTaskId, toTaskId, type: item.type, lagDays: item.lagDays });
  }

  const visible = new Set(rowTaskIds);
  const shown = dependencies.filter((link) => ownEnd(link, side) === taskId && visible.has(otherEnd(link, side)));
  const kept = new Set<D>();
  const add: NewDependency[] = [];
  for (const link of wanted) {
    const same = shown.find(
      (existing) =>
        !kept.has(existing) &&
        existing.fromTaskId === link.fromTaskId &&
        existing.toTaskId === link.toTaskId &&
        existing.type === link.type &&
        existing.lagDays === link.lagDays
    );
    if (same) kept.add(same);
    else add.push(link);
  }
  const remove = shown.filter((link) => !kept.has(link));

  const removed = new Set<D>(remove);
  const after: LinkEnds[] = dependencies.filter((link) => !removed.has(link));
  for (const link of add) {
    const refusal = linkRefusal(after, link.fromTaskId, link.toTaskId);
    if (refusal) return { ok: false, error: LINK_REFUSAL_MESSAGES[refusal] };
    after.push(link);
  }
  return { ok: true, remove, add };
}
