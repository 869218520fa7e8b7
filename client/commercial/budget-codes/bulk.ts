// The bulk edit of selected cost codes: which codes change and how. Fields left empty keep each
// code's own value; a new parent gives each code that parent's level + 1.

import { updateFields, type CostCodeFields } from './api';
import type { CostCode } from './types';

/** `keep` leaves each code's parent; `root` takes them to the top. */
export type ParentChoice = { kind: 'keep' } | { kind: 'root' } | { kind: 'code'; id: string };

export interface BulkEdit {
  code: string;
  name: string;
  description: string;
  parent: ParentChoice;
}

export const NO_CHANGES = 'No changes specified';

export interface BulkUpdate {
  id: string;
  fields: CostCodeFields;
}

/** One update per selected code, or null when nothing was asked for. */
export function bulkUpdates(codes: readonly CostCode[], selected: Iterable<string>, edit: BulkEdit): BulkUpdate[] | null {
  const code = edit.code.trim();
  const name = edit.name.trim();
  const description = edit.description.trim();
  if (!code && !name && !description && edit.parent.kind === 'keep') return null;

  const byId = new Map(codes.map((entry) => [entry.id, entry]));
  let parent: { id: string | null; level: number } | undefined;
  if (edit.parent.kind === 'root') parent = { id: null, level: 1 };
  else if (edit.parent.kind === 'code') {
    const target = byId.get(edit.parent.id);
    parent = { id: edit.parent.id, level: (target?.level ?? 0) + 1 };
  }

  const updates: BulkUpdate[] = [];
  for (const id of new Set(selected)) {
    const entry = byId.get(id);
    if (!entry) continue;
    const change: Partial<CostCodeFields> = {};
    if (code) change.code = code;
    if (name) change.name = name;
    if (description) change.description = description;
    if (parent && parent.id !== id) {
      change.parentCostCodeId = parent.id;
      change.level = parent.level;
    }
    updates.push({ id, fields: updateFields(entry, change) });
  }
  return updates;
}

/** "{n} cost code(s) ... successfully" */
export const countText = (count: number, done: string) => `${count} cost code(s) ${done} successfully`;
