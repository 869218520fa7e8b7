// What the map view places: projects with a usable position, the popup's address line and the
// note about projects that cannot be placed.

import type { DashboardOrganisation, DashboardProject, ProjectLocation } from './api';

export const NO_ADDRESS = 'Address not available';

type Axis = 'latitude' | 'longitude';
const LIMIT: Record<Axis, number> = { latitude: 90, longitude: 180 };

/** A coordinate from a number or a numeric string; null when absent, not a number or out of range. */
export function parseCoordinate(value: unknown, axis: Axis): number | null {
  let parsed: number;
  if (typeof value === 'number') parsed = value;
  else if (typeof value === 'string' && value.trim() !== '') parsed = Number(value.trim());
  else return null;
  if (!Number.isFinite(parsed) || Math.abs(parsed) > LIMIT[axis]) return null;
  return parsed;
}

export interface Position {
  latitude: number;
  longitude: number;
}

export function projectPosition(project: Pick<DashboardProject, 'location'>): Position | null {
  const latitude = parseCoordinate(project.location?.latitude, 'latitude');
  const longitude = parseCoordinate(project.location?.longitude, 'longitude');
  return latitude === null || longitude === null ? null : { latitude, longitude };
}

/** Street, city, state, postal code and country, joined by ", "; the fixed text when none is set. */
export function addressText(location: ProjectLocation | null | undefined): string {
  const parts = [location?.streetAddress1, location?.city, location?.state, location?.postalCode, location?.country]
    .map((part) => (typeof part === 'string' ? part.trim() : ''))
    .filter(Boolean);
  return parts.length > 0 ? parts.join(', ') : NO_ADDRESS;
}

/** The note under the map; null when every project is placed. */
export function missingAddressNote(count: number): string | null {
  if (count <= 0) return null;
  const noun = count === 1 ? 'project' : 'projects';
  return `${count} ${noun} without addresses. Add addresses in project settings to see them on the map.`;
}

export interface MapMarker extends Position {
  project: DashboardProject;
}

export interface MapPlacement {
  markers: MapMarker[];
  /** Projects without a usable position. */
  unplaced: number;
}

export function placeProjects(organisations: readonly DashboardOrganisation[]): MapPlacement {
  const markers: MapMarker[] = [];
  let unplaced = 0;
  for (const organisation of organisations) {
    for (const project of organisation.projects ?? []) {
      const position = projectPosition(project);
      if (position) markers.push({ project, ...position });
      else unplaced += 1;
    }
  }
  return { markers, unplaced };
}
