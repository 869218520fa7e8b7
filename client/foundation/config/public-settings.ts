// The client's public build settings. They come from the settings module the page loads before
// the router starts (`_app/env.js`), filled from `PUBLIC_*` variables when the client is built.

import { env } from '$env/dynamic/public';

export const DEFAULT_SERVICE_ORIGIN = 'https://localhost:8443';

function setting(name: string): string | undefined {
  const value = (env as Record<string, string | undefined>)[name];
  return value && value.trim() ? value.trim() : undefined;
}

/** Scheme and host of the service, as the build was told (`PUBLIC_SERVICE_ORIGIN`). */
export function configuredServiceOrigin(): string {
  return setting('PUBLIC_SERVICE_ORIGIN') ?? DEFAULT_SERVICE_ORIGIN;
}

/** Site key of the captcha widget on public forms (`PUBLIC_TURNSTILE_SITE_KEY`); empty when unset. */
export function turnstileSiteKey(): string {
  return setting('PUBLIC_TURNSTILE_SITE_KEY') ?? '';
}
