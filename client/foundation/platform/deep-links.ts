// Links on the `ostrel://` scheme reach the page as host events: the OS's URL-open events and the
// links a second launch of the application passed on. The sign-in return finishes the external
// sign-in; any other link opens the client route it names.

import { listen } from './events';
import { loadDeepLink } from './host-services';
import { loadPage } from './navigation';

export const OAUTH_CALLBACK_PREFIX = 'ostrel://oauth-callback';
export const SECOND_LAUNCH_EVENT = 'deep-link-received';

/** The client route a link names, or null when it names none (`ostrel://dashboard`). */
export function deepLinkRoute(link: string): string | null {
  const url = new URL(link);
  let path = url.pathname;
  if (path.startsWith('//')) path = path.slice(1);
  if (!path || path === '/') return null;
  return path + url.search;
}

/** Handles one link; true when it started a page load, which ends the handling of later links. */
export async function handleDesktopDeepLink(link: string): Promise<boolean> {
  console.log('[deep-link] Received:', link);
  try {
    if (link.startsWith(OAUTH_CALLBACK_PREFIX)) {
      const { handleDesktopOAuthCallback } = await import('./oauth');
      await handleDesktopOAuthCallback(link);
      return true;
    }
    const route = deepLinkRoute(link);
    if (!route) {
      console.log('Unhandled desktop deep link pattern:', link);
      return false;
    }
    loadPage(route);
    return true;
  } catch (error) {
    console.error('Error handling desktop deep link:', error);
    return false;
  }
}

async function handleInOrder(links: unknown[]): Promise<void> {
  for (const link of links) {
    if (typeof link === 'string' && (await handleDesktopDeepLink(link))) return;
  }
}

/** Starts both listeners; resolves to a function that stops them. */
export async function startDesktopDeepLinks(): Promise<() => void> {
  const stops: (() => Promise<void>)[] = [];
  try {
    const { onOpenUrl } = await loadDeepLink();
    stops.push(await onOpenUrl((urls) => void handleInOrder(urls)));
    stops.push(await listen<string>(SECOND_LAUNCH_EVENT, (event) => void handleInOrder([event.payload])));
    console.log('Desktop deep link listeners initialized');
  } catch (error) {
    console.error('Failed to initialize desktop deep links:', error);
  }
  return () => stops.forEach((stop) => void stop().catch(() => {}));
}
