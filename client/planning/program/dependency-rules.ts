// Which new links are refused: the same pair again, a task linked to itself, and a link whose
// successor already leads, through its own successors, back to the predecessor (a cycle).

import type { Dependency } from './model';

export type LinkEnds = Pick<Dependency, 'fromTaskId' | 'toTaskId'>;

export type LinkRefusal = 'self' | 'duplicate' | 'cycle';

export const LINK_REFUSAL_MESSAGES: Record<LinkRefusal, string> = {
  self: 'A task cannot be linked to itself',
  duplicate: 'These tasks are already linked',
  cycle: 'This link would create a circular dependency'
};

/** Successor lists by task id, for asking several questions of one set of links. */
export function successorMap(dependencies: readonly LinkEnds[]): Map<string, string[]> {
  const successors = new Map<string, string[]>();
  for (const link of dependencies) {
    const list = successors.get(link.fromTaskId);
    if (list) list.push(link.toTaskId);
    else successors.set(link.fromTaskId, [link.toTaskId]);
  }
  return successors;
}

/** Whether `to` can be reached from `from` by following successors (a task reaches itself). */
export function reaches(successors: ReadonlyMap<string, readonly string[]>, from: string, to: string): boolean {
  if (from === to) return true;
  const seen = new Set([from]);
  const stack = [from];
  while (stack.length > 0) {
    for (const next of successors.get(stack.pop()!) ?? []) {
      if (next === to) return true;
      if (!seen.has(next)) {
        seen.add(next);
        stack.push(next);
      }
    }
  }
  return false;
}

/** Why a link from `fromTaskId` to `toTaskId` may not be added, or null when it may. */
export function linkRefusal(dependencies: readonly LinkEnds[], fromTaskId: string, toTaskId: string): LinkRefusal | null {
  if (fromTaskId === toTaskId) return 'self';
  if (dependencies.some((link) => link.fromTaskId === fromTaskId && link.toTaskId === toTaskId)) return 'duplicate';
  if (reaches(successorMap(dependencies), toTaskId, fromTaskId)) return 'cycle';
  return null;
}
