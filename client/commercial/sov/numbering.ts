// The numbers people read on a schedule: the next number for a new line, and the numbers an export
// writes afresh from the tree.

import { childrenOf, type ParentKey, type TreeIndex } from './tree';

/** The last dotted part of a number as a whole number, or null when it is not one. */
function lastPart(itemNumber: string): number | null {
  const part = itemNumber.trim().split('.').pop() ?? '';
  return /^\d+$/.test(part) ? Number(part) : null;
}

/**
 * The number for a new line under `parent`: one past the highest number among the lines already
 * there, after the section's own number (`2.4` under section `2`). Counting the lines instead
 * would repeat a number once one had been deleted.
 */
export function nextItemNumber(index: TreeIndex, parent: ParentKey): string {
  let highest = 0;
  for (const sibling of childrenOf(index, parent)) highest = Math.max(highest, lastPart(sibling.itemNumber ?? '') ?? 0);
  const prefix = parent === null ? '' : (index.byId.get(parent)?.itemNumber ?? '').trim();
  return prefix ? `${prefix}.${highest + 1}` : String(highest + 1);
}

/** Numbers written from the tree: 1, 2, … at the root and `{section}.{n}` below, in shown order. */
export function treeItemNumbers(index: TreeIndex): Map<string, string> {
  const numbers = new Map<string, string>();
  const stack: Array<[ParentKey, string]> = [[null, '']];
  while (stack.length) {
    const [parent, prefix] = stack.pop()!;
    childrenOf(index, parent).forEach((line, position) => {
      const number = prefix ? `${prefix}.${position + 1}` : String(position + 1);
      numbers.set(line.id, number);
      if (line.type === 'section') stack.push([line.id, number]);
    });
  }
  return numbers;
}
