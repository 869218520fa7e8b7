// An organisation's logo as stored: a full URL, a service image path, a storage key, or the word
// "Building", which means the organisation has none and shows two letters of its name instead.

import { resolveUrl } from '$foundation/platform/origin';

const IMAGE_PATH = '/api/organisations/image/';
const NO_LOGO = 'building';

/** The first two letters of the name in upper case ("Volt Electrical" → "VO"). */
export function organisationInitials(name: string | null | undefined): string {
  return [...(name ?? '').trim()].slice(0, 2).join('').toUpperCase();
}

/** The service path (or outside URL) of a stored logo; null when there is no logo. */
export function organisationLogoPath(value: string | null | undefined): string | null {
  const stored = (value ?? '').trim();
  if (stored === '' || stored.toLowerCase() === NO_LOGO) return null;
  if (stored.startsWith('http')) return stored;
  if (stored.startsWith(IMAGE_PATH)) return stored;
  // `organisations/...` keys and any other key are served by the organisation image path.
  return `${IMAGE_PATH}${stored}`;
}

/**
 * The logo's address, resolved against the service origin, or the two letters shown instead.
 * An address always holds a `/`; two letters never do.
 */
export function organisationLogoUrl(value: string | null | undefined, name: string | null | undefined): string {
  const path = organisationLogoPath(value);
  return path === null ? organisationInitials(name) : resolveUrl(path);
}

/** True when `organisationLogoUrl` gave an address rather than letters. */
export const isLogoAddress = (logo: string): boolean => logo.includes('/');
