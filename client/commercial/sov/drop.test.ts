import { describe, expect, it } from 'vitest';
import { dropZone, isDrag, levelsUp, resolveDrop } from './drop';
import { item, section } from './test-lines';
import { buildIndex } from './tree';

describe('drag thresholds', () => {
  it.each([
    [5, 0, false],
    [0, -5, false],
    [6, 0, true],
    [0, -6, true],
    [4, 4, false]
  ])('a move of %s, %s px is a drag: %s', (dx, dy, expected) => {
    expect(isDrag(dx, dy)).toBe(expected);
  });

  it.each([
    [0, 0],
    [30, 0],
    [-23, 0],
    [-24, 1],
    [-50, 2]
  ])('a pointer %s px across lifts the drop %s levels', (dx, expected) => {
    expect(levelsUp(dx)).toBe(expected);
  });

  it.each([
    [0.1, false, 'before'],
    [0.6, false, 'after'],
    [0.2, true, 'before'],
    [0.5, true, 'into'],
    [0.8, true, 'after']
  ] as const)('at %s of the row (section: %s) the drop goes %s', (fraction, isSection, expected) => {
    expect(dropZone(fraction, isSection)).toBe(expected);
  });
});

describe('resolveDrop', () => {
  //  A (section)
  //    A1 (section)
  //      x
  //    y
  //  z
  const index = buildIndex([
    section('A', null, 0),
    section('A1', 'A', 0, { level: 1 }),
    item('x', 'A1', 0, { level: 2 }),
    item('y', 'A', 1, { level: 1 }),
    item('z', null, 1)
  ]);

  it.each([
    ['before an item', 'z', 'y', 'before', 0, { parent: 'A', position: 1, depth: 1 }],
    ['after an item', 'z', 'x', 'after', 0, { parent: 'A1', position: 1, depth: 2 }],
    ['into a section, as its last line', 'z', 'A1', 'into', 0, { parent: 'A1', position: 1, depth: 2 }],
    ['after x, lifted one level: after A1 in A', 'z', 'x', 'after', 1, { parent: 'A', position: 1, depth: 1 }],
    ['after x, lifted two levels: after A at the root', 'y', 'x', 'after', 2, { parent: null, position: 1, depth: 0 }],
    ['lifted past the root stays at the root', 'y', 'x', 'after', 9, { parent: null, position: 1, depth: 0 }],
    ['into A1, lifted one level: after A1', 'z', 'A1', 'into', 1, { parent: 'A', position: 1, depth: 1 }]
  ] as const)('%s', (_name, dragged, hovered, zone, up, expected) => {
    expect(resolveDrop(index, dragged, hovered, zone, up)).toEqual(expected);
  });

  it.each([
    ['onto itself', 'y', 'y', 'before', 0],
    ['into itself', 'A1', 'A1', 'into', 0],
    ['into its own descendants', 'A', 'x', 'after', 0],
    ['where it already is', 'y', 'A1', 'after', 0]
  ] as const)('refuses a drop %s', (_name, dragged, hovered, zone, up) => {
    expect(resolveDrop(index, dragged, hovered, zone, up)).toBeNull();
  });
});
