// "Link Tasks (FS chain)" and "Unlink Tasks" over the selected tasks.

import { linkRefusal, type LinkEnds, type LinkRefusal } from './dependency-rules';
import type { NewDependency } from './dependency-text';

export interface ChainLinks {
  add: NewDependency[];
  /** Pairs left unlinked because the rules refuse them (already linked, or a cycle). */
  refused: { fromTaskId: string; toTaskId: string; reason: LinkRefusal }[];
}

/**
 * Links each selected task to the next by row number, finish-to-start without lag. Tasks without a
 * row (hidden in a collapsed summary) are left out. Needs two or more tasks.
 */
export function chainLinks(selectedIds: Iterable<string>, rowNumberOf: ReadonlyMap<string, number>, dependencies: readonly LinkEnds[]): ChainLinks {
  const ordered = [...new Set(selectedIds)]
    .filter((id) => rowNumberOf.has(id))
    .sort((a, b) => rowNumberOf.get(a)! - rowNumberOf.get(b)!);
  const result: ChainLinks = { add: [], refused: [] };
  if (ordered.length < 2) return result;
  const links: LinkEnds[] = [...dependencies];
  for (let at = 0; at + 1 < ordered.length; at += 1) {
    const fromTaskId = ordered[at];
    const toTaskId = ordered[at + 1];
    const reason = linkRefusal(links, fromTaskId, toTaskId);
    if (reason) {
      result.refused.push({ fromTaskId, toTaskId, reason });
      continue;
    }
    const link: NewDependency = { fromTaskId, toTaskId, type: 'fs', lagDays: 0 };
    links.push(link);
    result.add.push(link);
  }
  return result;
}

/** The dependencies whose two ends are both selected. */
export function unlinkedBy<D extends LinkEnds>(selectedIds: Iterable<string>, dependencies: readonly D[]): D[] {
  const selected = new Set(selectedIds);
  return dependencies.filter((link) => selected.has(link.fromTaskId) && selected.has(link.toTaskId));
}
