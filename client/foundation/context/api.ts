// The service calls of the organisation and project context, through the one request helper.
// Each returns the status and the parsed body (null when it is not JSON); callers decide what
// the user reads.

import { apiFetch } from '$foundation/api/fetch';

export type Fetcher = typeof apiFetch;

export interface FailureFields {
  success?: boolean;
  message?: string;
  error?: string;
}

export interface Reply<T> {
  ok: boolean;
  status: number;
  body: (T & FailureFields) | null;
}

export async function readReply<T>(response: Response): Promise<Reply<T>> {
  let body: (T & FailureFields) | null = null;
  try {
    body = (await response.json()) as T & FailureFields;
  } catch {
    body = null;
  }
  return { ok: response.ok, status: response.status, body };
}

/** True when the call went through and the service said so. */
export function succeeded<T>(reply: Reply<T>): reply is Reply<T> & { body: T & FailureFields } {
  return reply.ok && reply.body?.success === true;
}

const JSON_GET: RequestInit = { method: 'GET', headers: { Accept: 'application/json' } };

async function get<T>(path: string, fetcher: Fetcher = apiFetch, signal?: AbortSignal): Promise<Reply<T>> {
  return readReply<T>(await fetcher(path, { ...JSON_GET, signal }));
}

async function send<T>(method: string, path: string, body?: unknown, fetcher: Fetcher = apiFetch): Promise<Reply<T>> {
  const init: RequestInit = { method, headers: { Accept: 'application/json' } };
  if (body !== undefined) init.body = JSON.stringify(body);
  return readReply<T>(await fetcher(path, init));
}

const segment = encodeURIComponent;

export const organisationLayoutPath = (organisationId: string) => `/api/organisation/${segment(organisationId)}/layout`;
export const projectLayoutPath = (organisationId: string, projectId: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/layout`;
export const organisationToolsPath = (organisationId: string) => `/api/organisation/${segment(organisationId)}/tools`;

export interface Membership {
  organisationId: string;
  organisation: { name: string; logoUrl?: string | null; avatarUrl?: string | null };
}

export const fetchMemberships = (fetcher?: Fetcher) =>
  get<{ organisations?: Membership[] }>('/api/organisations/user', fetcher);

export interface SetActiveReply {
  organisationId?: string;
  organisationName?: string;
}

export const postActiveOrganisation = (organisationId: string, fetcher?: Fetcher) =>
  send<SetActiveReply>('POST', '/api/settings/profile/organisation/set-active', { organisationId }, fetcher);

export interface SearchResult {
  id: string;
  title: string;
  subtitle?: string | null;
  url: string;
}

export type SearchResults = Record<string, SearchResult[]>;

export function searchPath(q: string, organisationId: string, projectId?: string): string {
  const query = new URLSearchParams({ q, organisationId });
  if (projectId) query.set('projectId', projectId);
  return `/api/search?${query.toString()}`;
}

export const fetchSearch = (q: string, organisationId: string, projectId?: string, signal?: AbortSignal, fetcher?: Fetcher) =>
  get<{ results?: SearchResults }>(searchPath(q, organisationId, projectId), fetcher, signal);

export interface Favorite {
  id: string;
  name: string;
  url: string;
  description?: string | null;
  createdAt?: string;
}

export const fetchFavorites = (fetcher?: Fetcher) => get<{ data?: Favorite[] }>('/api/favorites', fetcher);
export const postFavorite = (favorite: { name: string; url: string; description?: string }, fetcher?: Fetcher) =>
  send<{ data?: Favorite }>('POST', '/api/favorites', favorite, fetcher);
export const deleteFavorite = (id: string, fetcher?: Fetcher) =>
  send<{ data?: { id: string } }>('DELETE', `/api/favorites?id=${segment(id)}`, undefined, fetcher);
