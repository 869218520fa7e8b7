import { describe, expect, it } from 'vitest';
import type { DashboardOrganisation } from './api';
import { addressText, missingAddressNote, NO_ADDRESS, parseCoordinate, placeProjects, projectPosition } from './map-data';

describe('parseCoordinate', () => {
  it.each([
    [-33.8688, 'latitude', -33.8688],
    ['-33.8688', 'latitude', -33.8688],
    [' 151.2093 ', 'longitude', 151.2093],
    [0, 'latitude', 0],
    ['0', 'longitude', 0],
    [90, 'latitude', 90],
    [-180, 'longitude', -180],
    ['1e1', 'latitude', 10]
  ] as const)('%j as %s is %d', (value, axis, expected) => {
    expect(parseCoordinate(value, axis)).toBe(expected);
  });

  it.each([
    [null, 'latitude'],
    [undefined, 'latitude'],
    ['', 'latitude'],
    ['   ', 'longitude'],
    ['abc', 'latitude'],
    ['12abc', 'latitude'],
    [Number.NaN, 'latitude'],
    [Number.POSITIVE_INFINITY, 'longitude'],
    [90.0001, 'latitude'],
    ['-91', 'latitude'],
    [180.5, 'longitude'],
    [true, 'latitude'],
    [{}, 'longitude']
  ] as const)('rejects %j as %s', (value, axis) => {
    expect(parseCoordinate(value, axis)).toBeNull();
  });

  it('checks each axis against its own range', () => {
    expect(parseCoordinate(120, 'longitude')).toBe(120);
    expect(parseCoordinate(120, 'latitude')).toBeNull();
  });
});

describe('projectPosition', () => {
  it('needs both coordinates', () => {
    expect(projectPosition({ location: { latitude: '-27.47', longitude: '153.02' } })).toEqual({ latitude: -27.47, longitude: 153.02 });
    expect(projectPosition({ location: { latitude: '-27.47', longitude: null } })).toBeNull();
    expect(projectPosition({ location: null })).toBeNull();
    expect(projectPosition({})).toBeNull();
  });
});

describe('addressText', () => {
  it('joins the present parts in order', () => {
    expect(
      addressText({ streetAddress1: '1 George St', city: 'Sydney', state: 'NSW', postalCode: '2000', country: 'Australia', latitude: 1, longitude: 2 })
    ).toBe('1 George St, Sydney, NSW, 2000, Australia');
  });

  it('skips blank and missing parts', () => {
    expect(addressText({ streetAddress1: '  ', city: 'Perth', state: null, country: 'Australia' })).toBe('Perth, Australia');
  });

  it.each([null, undefined, {}, { city: ' ' }])('reads the fixed text for %j', (location) => {
    expect(addressText(location)).toBe(NO_ADDRESS);
  });
});

describe('missingAddressNote', () => {
  it.each([
    [0, null],
    [1, '1 project without addresses. Add addresses in project settings to see them on the map.'],
    [2, '2 projects without addresses. Add addresses in project settings to see them on the map.']
  ])('for %i', (count, expected) => {
    expect(missingAddressNote(count)).toBe(expected);
  });
});

describe('placeProjects', () => {
  it('places projects with positions and counts the rest', () => {
    const organisations: DashboardOrganisation[] = [
      {
        id: 'o1',
        name: 'One',
        projects: [
          { projectId: 'p1', organisationId: 'o1', name: 'Placed', location: { latitude: -33.9, longitude: 151.2 } },
          { projectId: 'p2', organisationId: 'o1', name: 'No location', location: null }
        ]
      },
      { id: 'o2', name: 'Two', projects: [{ projectId: 'p3', organisationId: 'o2', name: 'Bad', location: { latitude: 'x', longitude: '1' } }] }
    ];
    const placement = placeProjects(organisations);
    expect(placement.markers.map((marker) => [marker.project.projectId, marker.latitude, marker.longitude])).toEqual([['p1', -33.9, 151.2]]);
    expect(placement.unplaced).toBe(2);
  });
});
