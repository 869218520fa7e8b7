// The one request helper for every call to the service. It neither throws on an HTTP error status
// nor parses the body: each caller checks the status and applies the error-text rule.

import { resolveUrl } from '$foundation/platform/origin';
import { transport as defaultTransport, type FetchFn } from './transport';

const JSON_TYPE = 'application/json';

function hasContentType(headers: HeadersInit | undefined): boolean {
  if (!headers) return false;
  if (headers instanceof Headers) return headers.has('Content-Type');
  const names = Array.isArray(headers) ? headers.map(([name]) => name) : Object.keys(headers);
  // Header names are case-insensitive: a caller's `content-type` must not gain a second value.
  return names.some((name) => name.toLowerCase() === 'content-type');
}

/** Writes other than multipart uploads are JSON unless the caller says otherwise. */
export function requestHeaders(method: string, body: BodyInit | null | undefined, headers?: HeadersInit): HeadersInit | undefined {
  const multipart = typeof FormData !== 'undefined' && body instanceof FormData;
  if (method === 'GET' || multipart || hasContentType(headers)) return headers;
  if (!headers) return { 'Content-Type': JSON_TYPE };
  if (headers instanceof Headers) return new Headers([['Content-Type', JSON_TYPE], ...headers.entries()]);
  if (Array.isArray(headers)) return [['Content-Type', JSON_TYPE], ...headers];
  return { 'Content-Type': JSON_TYPE, ...headers };
}

export function createApiFetch(transport: () => Promise<FetchFn>) {
  return async function apiFetch(path: string, options: RequestInit = {}): Promise<Response> {
    const method = (options.method ?? 'GET').toUpperCase();
    const headers = requestHeaders(method, options.body, options.headers);
    const init: RequestInit = { credentials: 'include', ...options, method };
    if (headers === undefined) delete init.headers;
    else init.headers = headers;
    const send = await transport();
    return send(resolveUrl(path), init);
  };
}

export const apiFetch = createApiFetch(defaultTransport);
