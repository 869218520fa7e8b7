// Lines that progress claims already use. A claimed line is locked, and so is every section that
// encloses one: changing or removing the section would change the claimed line with it.

import { ancestorsOf, type TreeIndex } from './tree';
import type { ScheduleLine } from './types';

export type ClaimedIds = ReadonlySet<string> | readonly string[];

export function lockedIds(index: TreeIndex, claimed: ClaimedIds | null | undefined): Set<string> {
  const locked = new Set<string>();
  for (const id of claimed ?? []) {
    if (!index.byId.has(id) || locked.has(id)) continue;
    locked.add(id);
    for (const ancestor of ancestorsOf(index, id)) {
      if (locked.has(ancestor)) break;
      locked.add(ancestor);
    }
  }
  return locked;
}

/** Only items are selected, and only those no claim uses. */
export function isSelectable(line: ScheduleLine, locked: ReadonlySet<string>): boolean {
  return line.type === 'item' && !locked.has(line.id);
}

export function selectableIds(index: TreeIndex, locked: ReadonlySet<string>): string[] {
  return index.ordered.filter((line) => isSelectable(line, locked)).map((line) => line.id);
}

/** "Select all": every unlocked item, or none when all of them are selected already. */
export function toggleSelectAll(index: TreeIndex, locked: ReadonlySet<string>, selected: ReadonlySet<string>): Set<string> {
  const all = selectableIds(index, locked);
  const allSelected = all.length > 0 && all.every((id) => selected.has(id));
  return allSelected ? new Set() : new Set(all);
}
