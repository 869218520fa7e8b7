import { describe, expect, it } from 'vitest';
import { closeAtPole, flattenPolygons, splitLines, unwrapRing, worldLayers } from './world';

const jumps = (line: number[][]) => line.some((point, index) => index > 0 && Math.abs(point[0] - line[index - 1][0]) > 180);

describe('date line handling', () => {
  // A small island around 180°: 178 → -178 and back.
  const island = [
    [178, -17],
    [-178, -17],
    [-178, -16],
    [178, -16],
    [178, -17]
  ];

  it('makes a ring across the date line continuous', () => {
    expect(unwrapRing(island)).toEqual([
      [178, -17],
      [182, -17],
      [182, -16],
      [178, -16],
      [178, -17]
    ]);
  });

  it('leads a ring around a pole down to the pole at its jump', () => {
    const polar = [
      [-180, -80],
      [0, -75],
      [180, -80],
      [-180, -80]
    ];
    expect(unwrapRing(polar)).toBeNull();
    const closed = [
      [-180, -80],
      [0, -75],
      [180, -80],
      [180, -90],
      [-180, -90],
      [-180, -80]
    ];
    expect(closeAtPole(polar)).toEqual(closed);
    expect(flattenPolygons([[polar]])).toEqual([[closed]]);
  });

  it('cuts a crossing polygon at the date line and moves the far part to the other edge', () => {
    const result = flattenPolygons([[island]]);
    expect(result).toEqual([
      [
        [
          [178, -17],
          [180, -17],
          [180, -16],
          [178, -16],
          [178, -17]
        ]
      ],
      [
        [
          [-180, -17],
          [-178, -17],
          [-178, -16],
          [-180, -16],
          [-180, -17]
        ]
      ]
    ]);
  });

  it('leaves a polygon away from the date line as it is', () => {
    const square = [
      [10, 10],
      [20, 10],
      [20, 20],
      [10, 10]
    ];
    expect(flattenPolygons([[square]])).toEqual([[square]]);
  });

  it('breaks lines at the jump and drops single points', () => {
    expect(
      splitLines([
        [
          [170, 60],
          [179, 61],
          [-179, 62],
          [-170, 63]
        ],
        [[10, 10]]
      ])
    ).toEqual([
      [
        [170, 60],
        [179, 61]
      ],
      [
        [-179, 62],
        [-170, 63]
      ]
    ]);
  });
});

describe('worldLayers', () => {
  it('draws land and borders without bands across the map', () => {
    const { land, borders } = worldLayers();
    expect(land.coordinates.length).toBeGreaterThan(100);
    const longitudes = land.coordinates.flat(2).map(([longitude]) => longitude);
    expect(Math.max(...longitudes)).toBeLessThanOrEqual(180);
    expect(Math.min(...longitudes)).toBeGreaterThanOrEqual(-180);
    expect(borders.coordinates.length).toBeGreaterThan(100);
    expect(borders.coordinates.some(jumps)).toBe(false);
    // Only a ring around a pole may still jump, and only along the pole itself.
    for (const ring of land.coordinates.flat()) {
      ring.forEach((point, index) => {
        if (index > 0 && Math.abs(point[0] - ring[index - 1][0]) > 180) {
          expect([Math.abs(point[1]), Math.abs(ring[index - 1][1])]).toEqual([90, 90]);
        }
      });
    }
  });
});
