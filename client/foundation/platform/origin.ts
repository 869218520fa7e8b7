// Where requests to the service go. The browser build is served by the service itself, so its
// paths stay relative; the native builds run on their own origin and need the service's.

import { configuredServiceOrigin } from '$foundation/config/public-settings';
import { getPlatform, hostBridge } from './platform';

export function getServiceOrigin(): string {
  const platform = getPlatform();
  if (platform === 'web') return '';
  // The host may have been pointed at another service than the build was (development runs).
  const fromHost = platform === 'desktop' ? hostBridge()?.serviceOrigin : undefined;
  const origin = typeof fromHost === 'string' && fromHost.trim() ? fromHost.trim() : configuredServiceOrigin();
  return origin.replace(/\/+$/, '');
}

const ABSOLUTE = /^(https?:\/\/|blob:|data:)/i;

/** Makes a service path absolute where the page does not share the service's origin. */
export function resolveUrl(pathOrUrl: string): string {
  if (ABSOLUTE.test(pathOrUrl)) return pathOrUrl;
  const origin = getServiceOrigin();
  if (!origin) return pathOrUrl;
  return pathOrUrl.startsWith('/') ? origin + pathOrUrl : `${origin}/${pathOrUrl}`;
}
