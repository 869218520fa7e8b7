import { describe, expect, it } from 'vitest';
import type { Task } from './model';
import {
  applyPatches,
  buildOutline,
  deleteTasks,
  indentTask,
  newTaskPosition,
  outdentTask,
  placeAmong,
  rowNumbers,
  shiftTasks,
  sortValue,
  visibleRows,
  type Sibling
} from './outline';
import { link, task } from './program-fixtures.testing';

const at = (id: string, parentId: string | null, sortOrder: string, outlineLevel = parentId ? 1 : 0) => task(id, { parentId, sortOrder, outlineLevel });
const ids = (tasks: readonly Task[], expanded: (id: string) => boolean = () => true) =>
  visibleRows(buildOutline(tasks), expanded).map((row) => `${row.rowNumber}:${row.task.id}`);

// A plan as the editor holds it: two phases, the first with a nested group.
const plan = () => [
  at('c', 'p1', '2'),
  at('p1', null, '0'),
  at('a', 'p1', '0'),
  at('g', 'p1', '1'),
  at('g1', 'g', '5', 2),
  at('g2', 'g', '-1', 2),
  at('p2', null, '1'),
  at('d', 'p2', '0')
];

describe('the outline', () => {
  it.each([
    ['3', 3],
    ['-2.5', -2.5],
    ['', 0],
    ['abc', 0],
    ['Infinity', 0],
    [' 7 ', 7]
  ])('orders the position %j as %d', (text, value) => {
    expect(sortValue(text)).toBe(value);
  });

  it('walks the tree depth first by position; row numbers skip what a collapsed summary hides', () => {
    expect(ids(plan())).toEqual(['1:p1', '2:a', '3:g', '4:g2', '5:g1', '6:c', '7:p2', '8:d']);
    expect(ids(plan(), (id) => id !== 'g')).toEqual(['1:p1', '2:a', '3:g', '4:c', '5:p2', '6:d']);
    expect(rowNumbers(visibleRows(buildOutline(plan()), (id) => id !== 'p1')).get('d')).toBe(3);
  });

  it('shows a task whose parent is missing, or loops back to it, at the root; equal positions keep list order', () => {
    const tasks = [at('x', 'missing', '1'), at('y', 'y', '0'), at('l1', 'l2', '0'), at('l2', 'l1', '0'), at('z', null, '0')];
    expect(ids(tasks)).toEqual(['1:y', '2:z', '3:x', '4:l1', '5:l2']);
  });
});

describe('positions', () => {
  const siblings = (...values: number[]): Sibling[] => values.map((value, index) => ({ id: `s${index}`, value }));

  it.each([
    ['no siblings', [], 0, 0],
    ['before the first', [3, 5], 0, 2],
    ['past the end', [3, 5], 2, 6],
    ['between two', [3, 5], 1, 4],
    ['between close ones', [1, 1.5], 1, 1.25]
  ])('places %s', (_case, values, index, value) => {
    expect(placeAmong(siblings(...values), index)).toEqual({ value, renumbered: [] });
  });

  it('numbers the siblings afresh when the halfway value can no longer be told from a neighbour, and says which changed', () => {
    const crowded = siblings(0, 1, 1 + Number.EPSILON, 7);
    expect(placeAmong(crowded, 2)).toEqual({
      value: 2,
      renumbered: [
        { id: 's2', value: 3 },
        { id: 's3', value: 4 }
      ]
    });
    expect(placeAmong(siblings(4, 4), 1)).toEqual({ value: 1, renumbered: [{ id: 's0', value: 0 }, { id: 's1', value: 2 }] });
    expect(placeAmong(siblings(Number.MAX_VALUE), 1).value).toBe(1);
  });

  it('adds a task below or above the active one, under its parent and at its level; without one at the end of the root', () => {
    const outline = buildOutline(plan());
    expect(newTaskPosition(outline, 'g', 'below')).toEqual({ parentId: 'p1', outlineLevel: 1, sortOrder: '1.5', patches: [] });
    expect(newTaskPosition(outline, 'g2', 'above')).toEqual({ parentId: 'g', outlineLevel: 2, sortOrder: '-2', patches: [] });
    expect(newTaskPosition(outline, null)).toEqual({ parentId: null, outlineLevel: 0, sortOrder: '2', patches: [] });
    expect(newTaskPosition(buildOutline([]), 'gone')).toEqual({ parentId: null, outlineLevel: 0, sortOrder: '0', patches: [] });
  });
});

describe('indent and outdent', () => {
  it('indents under the sibling above as its last child, with the levels below it, and asks to expand the new parent', () => {
    const edit = indentTask(buildOutline(plan()), 'c')!;
    expect(edit).toEqual({
      patches: [{ id: 'c', changes: { outlineLevel: 2, parentId: 'g', sortOrder: '6' } }],
      expandId: 'g'
    });
    const moved = indentTask(buildOutline(plan()), 'g')!;
    expect(moved.patches.map((patch) => [patch.id, patch.changes.outlineLevel])).toEqual([
      ['g', 2],
      ['g2', 3],
      ['g1', 3]
    ]);
    expect(indentTask(buildOutline(plan()), 'a')).toBeNull();
    expect(indentTask(buildOutline(plan()), 'p1')).toBeNull();
  });

  it('outdents to right after the former parent, levels never below 0; a root task stays', () => {
    const tasks = [...plan(), at('stray', 'p1', '9', 0)];
    const edit = outdentTask(buildOutline(tasks), 'g')!;
    expect(ids(applyPatches(tasks, edit.patches))).toEqual(['1:p1', '2:a', '3:c', '4:stray', '5:g', '6:g2', '7:g1', '8:p2', '9:d']);
    expect(edit.patches.find((patch) => patch.id === 'g')!.changes).toEqual({ outlineLevel: 0, parentId: null, sortOrder: '0.5' });
    expect(outdentTask(buildOutline(tasks), 'stray')!.patches[0].changes.outlineLevel).toBe(0);
    expect(outdentTask(buildOutline(tasks), 'p2')).toBeNull();
  });

  it('shifts every selected task in row order, keeping their order, and carries children with a selected parent', () => {
    const indented = shiftTasks(plan(), ['c', 'g'], 'indent');
    expect(ids(indented.tasks)).toEqual(['1:p1', '2:a', '3:g', '4:g2', '5:g1', '6:c', '7:p2', '8:d']);
    expect(indented.tasks.find((each) => each.id === 'g')!.parentId).toBe('a');
    expect(indented.tasks.find((each) => each.id === 'c')!.parentId).toBe('a');
    expect(indented.expandIds).toEqual(['a', 'a']);

    const outdented = shiftTasks(plan(), ['a', 'g', 'g1'], 'outdent');
    expect(ids(outdented.tasks)).toEqual(['1:p1', '2:c', '3:a', '4:g', '5:g2', '6:g1', '7:p2', '8:d']);
    expect(outdented.tasks.find((each) => each.id === 'g1')).toMatchObject({ parentId: 'g', outlineLevel: 1 });
  });
});

describe('delete', () => {
  it('removes the tasks, their descendants and every dependency that touches any of them', () => {
    const dependencies = [link('a', 'g1'), link('d', 'c'), link('a', 'd'), link('g2', 'p2')];
    const result = deleteTasks(plan(), dependencies, ['g', 'g1', 'nothing']);
    expect(result.removedTasks.map((each) => each.id)).toEqual(['g', 'g2', 'g1']);
    expect(result.removedDependencies).toEqual([dependencies[0], dependencies[3]]);
    expect(result.tasks.map((each) => each.id)).toEqual(['c', 'p1', 'a', 'p2', 'd']);
    expect(result.dependencies).toEqual([dependencies[1], dependencies[2]]);
  });
});
