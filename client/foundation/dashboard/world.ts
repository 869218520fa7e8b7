// The bundled world base map: Natural Earth's 1:110m land and country borders, shipped with the
// client so the map draws without any tile server.
//
// The data is spherical: a shape that crosses the date line jumps from +180 to -180 between two
// points. Drawn on a flat map such a jump becomes a band across the whole world, so rings are
// made continuous, cut at ±180 with the part beyond moved to the other edge, and lines are broken
// at the jump.

import type { Feature, FeatureCollection, Geometry, MultiLineString, MultiPolygon, Position } from 'geojson';
import { feature, mesh } from 'topojson-client';
import countries from 'world-atlas/countries-110m.json';

type Topology = Parameters<typeof mesh>[0];
type GeometryCollection = NonNullable<Parameters<typeof mesh>[1]>;
type WorldTopology = Topology & { objects: { countries: GeometryCollection; land: GeometryCollection } };

export interface WorldLayers {
  land: MultiPolygon;
  /** Borders between countries only; coastlines come from the land's outline. */
  borders: MultiLineString;
}

/** The same ring without jumps across the date line; null when the ring circles a pole. */
export function unwrapRing(ring: readonly Position[]): Position[] | null {
  const result: Position[] = [];
  let shift = 0;
  for (let index = 0; index < ring.length; index += 1) {
    const [longitude, latitude] = ring[index];
    if (index > 0) {
      const step = longitude - ring[index - 1][0];
      if (step > 180) shift -= 360;
      else if (step < -180) shift += 360;
    }
    result.push([longitude + shift, latitude]);
  }
  // A ring around a pole (Antarctica) ends a whole turn away from its start.
  return shift === 0 ? result : null;
}

/**
 * A ring around a pole, led down to the pole at its jump, so on the flat map it closes along the
 * world's edge instead of across the land.
 */
export function closeAtPole(ring: readonly Position[]): Position[] {
  const pole = ring.reduce((sum, [, latitude]) => sum + latitude, 0) < 0 ? -90 : 90;
  const result: Position[] = [];
  for (let index = 0; index < ring.length; index += 1) {
    const point = ring[index];
    const previous = ring[index - 1];
    if (previous && Math.abs(point[0] - previous[0]) > 180) result.push([previous[0], pole], [point[0], pole]);
    result.push([point[0], point[1]]);
  }
  return result;
}

function shifted(rings: Position[][], by: number): Position[][] {
  return rings.map((ring) => ring.map(([longitude, latitude]) => [longitude + by, latitude]));
}

/** The part of a ring on one side of a meridian (Sutherland–Hodgman against one half-plane). */
export function clipRing(ring: readonly Position[], meridian: number, keep: 'west' | 'east'): Position[] {
  const inside = ([longitude]: Position) => (keep === 'west' ? longitude <= meridian : longitude >= meridian);
  const crossing = (a: Position, b: Position): Position => {
    const t = (meridian - a[0]) / (b[0] - a[0]);
    return [meridian, a[1] + t * (b[1] - a[1])];
  };
  const result: Position[] = [];
  for (let index = 0; index < ring.length; index += 1) {
    const current = ring[index];
    const previous = ring[(index + ring.length - 1) % ring.length];
    if (inside(current)) {
      if (!inside(previous)) result.push(crossing(previous, current));
      result.push([current[0], current[1]]);
    } else if (inside(previous)) {
      result.push(crossing(previous, current));
    }
  }
  if (result.length > 0) {
    const [first, last] = [result[0], result[result.length - 1]];
    if (first[0] !== last[0] || first[1] !== last[1]) result.push([first[0], first[1]]);
  }
  return result.length >= 4 ? result : [];
}

/** A polygon's part on one side of a meridian; null when nothing of its outer ring is there. */
function clipPolygon(rings: Position[][], meridian: number, keep: 'west' | 'east'): Position[][] | null {
  const clipped = rings.map((ring) => clipRing(ring, meridian, keep));
  if (clipped[0].length === 0) return null;
  return [clipped[0], ...clipped.slice(1).filter((ring) => ring.length > 0)];
}

/** Polygons made continuous and cut at ±180, the part beyond moved to the other edge. */
export function flattenPolygons(polygons: readonly Position[][][]): Position[][][] {
  const result: Position[][][] = [];
  for (const polygon of polygons) {
    const unwrapped = polygon.map((ring) => unwrapRing(ring));
    if (unwrapped.some((ring) => ring === null)) {
      result.push(polygon.map((ring) => closeAtPole(ring)));
      continue;
    }
    const rings = unwrapped as Position[][];
    const longitudes = rings.flat().map(([longitude]) => longitude);
    const edge = Math.max(...longitudes) > 180 ? 180 : Math.min(...longitudes) < -180 ? -180 : null;
    if (edge === null) {
      result.push(rings);
      continue;
    }
    const near = clipPolygon(rings, edge, edge > 0 ? 'west' : 'east');
    const beyond = clipPolygon(rings, edge, edge > 0 ? 'east' : 'west');
    if (near) result.push(near);
    if (beyond) result.push(shifted(beyond, edge > 0 ? -360 : 360));
  }
  return result;
}

/** Lines broken wherever they jump across the date line. */
export function splitLines(lines: readonly Position[][]): Position[][] {
  const result: Position[][] = [];
  for (const line of lines) {
    let current: Position[] = [];
    for (const point of line) {
      const previous = current[current.length - 1];
      if (previous && Math.abs(point[0] - previous[0]) > 180) {
        if (current.length > 1) result.push(current);
        current = [];
      }
      current.push(point);
    }
    if (current.length > 1) result.push(current);
  }
  return result;
}

function polygonsOf(shape: FeatureCollection<Geometry> | Feature<Geometry>): Position[][][] {
  const geometries = shape.type === 'FeatureCollection' ? shape.features.map((item) => item.geometry) : [shape.geometry];
  return geometries.flatMap((geometry) => {
    if (geometry.type === 'Polygon') return [geometry.coordinates];
    if (geometry.type === 'MultiPolygon') return geometry.coordinates;
    return [];
  });
}

export function worldLayers(): WorldLayers {
  const topology = countries as unknown as WorldTopology;
  const land = feature(topology, topology.objects.land);
  const borders = mesh(topology, topology.objects.countries, (a, b) => a !== b);
  return {
    land: { type: 'MultiPolygon', coordinates: flattenPolygons(polygonsOf(land)) },
    borders: { type: 'MultiLineString', coordinates: splitLines(borders.coordinates) }
  };
}
