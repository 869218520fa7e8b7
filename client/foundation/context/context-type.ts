// Which space a page belongs to, from its path and route parameters: the shell's sidebar, switcher
// and search all follow it.

export type ContextType = 'admin' | 'settings' | 'profile' | 'root' | 'project' | 'organisation';

export interface RouteIds {
  organisationId?: string;
  projectId?: string;
}

function firstSegment(pathname: string): string {
  return pathname.split('/').filter(Boolean)[0] ?? '';
}

export function contextType(pathname: string, ids: RouteIds = {}): ContextType {
  const first = firstSegment(pathname);
  if (first === 'admin') return 'admin';
  if (first === 'settings') return 'settings';
  if (first === 'profile') return 'profile';
  if (first === 'dashboard' || first === 'reports') return 'root';
  if (ids.projectId) return 'project';
  if (ids.organisationId) return 'organisation';
  return 'root';
}

/** The path every relative URL of the context hangs from: `/{organisationId}[/{projectId}]`. */
export function contextBase(ids: RouteIds): string {
  if (!ids.organisationId) return '';
  const organisation = `/${encodeURIComponent(ids.organisationId)}`;
  return ids.projectId ? `${organisation}/${encodeURIComponent(ids.projectId)}` : organisation;
}
