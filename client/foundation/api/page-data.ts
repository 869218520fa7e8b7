// Page data: each page's load asks the service for its own data (`/api/...` paths mirroring the
// routes). A failure never fails the page: it keeps the data it had and shows its empty state.

import { apiFetch } from './fetch';
import { wasCancelledOnPurpose } from './supersede';

export interface PageDataOptions {
  signal?: AbortSignal;
  /** Names the loader in log lines. */
  label?: string;
}

export type PageData = Record<string, unknown>;

/** The body of a successful reply without its `success` flag; null on any failure. */
export async function fetchPageData(path: string, options: PageDataOptions = {}): Promise<PageData | null> {
  const label = options.label ?? 'page-data';
  try {
    const response = await apiFetch(path, { method: 'GET', headers: { Accept: 'application/json' }, signal: options.signal });
    if (!response.ok) {
      console.error(`[${label}] ${path} answered ${response.status}`);
      return null;
    }
    const body = (await response.json()) as unknown;
    if (!body || typeof body !== 'object' || (body as { success?: unknown }).success !== true) {
      console.error(`[${label}] ${path} did not succeed`, body);
      return null;
    }
    const { success: _success, ...data } = body as PageData;
    return data;
  } catch (error) {
    if (!wasCancelledOnPurpose(options.signal)) console.error(`[${label}] ${path} failed:`, error);
    return null;
  }
}

/** The loader every page uses: the given data, overlaid with the service's reply when there is one. */
export async function loadPageData<T extends PageData>(
  path: string,
  data: T = {} as T,
  options: PageDataOptions = {}
): Promise<T & PageData> {
  const fetched = await fetchPageData(path, options);
  return fetched ? { ...data, ...fetched } : data;
}
