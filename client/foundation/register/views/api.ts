// The saved-view calls, all through the one request helper. Each returns the status and the parsed
// body (null when it is not JSON); the menu decides what the user reads.

import { callService as call } from '$foundation/api/reply';
import type { ViewConfig } from './config';

export type ViewScope = 'user' | 'project' | 'organisation';

export interface SavedView {
  id: string;
  name: string;
  scope: ViewScope;
  tableKey: string;
  organisationId: string | null;
  projectId: string | null;
  config: ViewConfig;
  createdBy: string | null;
  createdAt: string;
  updatedAt: string;
}

export { succeeded } from '$foundation/api/reply';

const PRESETS = '/api/data-table-presets';
const viewPath = (id: string) => `${PRESETS}/${encodeURIComponent(id)}`;

export interface ViewContext {
  tableKey: string;
  organisationId?: string;
  projectId?: string;
}

export function listViews({ tableKey, organisationId, projectId }: ViewContext) {
  const query = new URLSearchParams({ tableKey });
  if (organisationId) query.set('organisationId', organisationId);
  if (projectId) query.set('projectId', projectId);
  return call<{ data?: SavedView[] }>(`${PRESETS}?${query}`, { method: 'GET', headers: { Accept: 'application/json' } });
}

export interface NewView extends ViewContext {
  name: string;
  scope: ViewScope;
  config: ViewConfig;
}

export const createView = (view: NewView) => call<{ data?: SavedView }>(PRESETS, { method: 'POST', body: JSON.stringify(view) });

export const updateView = (id: string, change: { config: ViewConfig } | { name: string }) =>
  call<{ data?: SavedView }>(viewPath(id), { method: 'PATCH', body: JSON.stringify(change) });

export const deleteView = (id: string) => call<object>(viewPath(id), { method: 'DELETE' });
