// Once per page load, when the root layout first mounts: theme, splash overlays, desktop chrome
// and update check, system bars, deep links, session restore. Mobile steps go through the shell
// seams, which are no-ops in this build.

import { startDesktopChrome } from '$foundation/desktop/chrome';
import { startDesktopDeepLinks } from '$foundation/platform/deep-links';
import { restoreSession } from '$foundation/auth/mobile-session';
import { hideNativeSplash, mobileAppUrlAction, onAppUrlOpen, setSystemBarStyle } from '$foundation/platform/mobile';
import { loadPage } from '$foundation/platform/navigation';
import { isDesktop, isMobile } from '$foundation/platform/platform';
import { initTheme, themeState, THEME_KEY, applyTheme } from '$foundation/theme/theme.svelte';
import { checkForUpdates, FIRST_CHECK_DELAY_MS } from '$foundation/updates/updates';
import { DESKTOP_SPLASH, hideOverlay, MOBILE_SPLASH } from './splash';

export const MOBILE_SPLASH_FALLBACK_MS = 20_000;
const NATIVE_SPLASH_FADE_MS = 100;

export interface StartupHooks {
  startDesktopChrome: () => () => void;
  checkForUpdates: (manual: boolean) => Promise<unknown>;
  startDesktopDeepLinks: () => Promise<() => void>;
  /** Mobile only: brings back the device's session; told whether the page already has a user. */
  restoreSession: (signedIn: boolean) => Promise<void>;
}

const defaultHooks: StartupHooks = { startDesktopChrome, checkForUpdates, startDesktopDeepLinks, restoreSession };

function logged(what: string): (error: unknown) => void {
  return (error) => console.error(`[startup] ${what}:`, error);
}

function followThemeOnMobile(stops: (() => void)[]): void {
  const restyle = () => void setSystemBarStyle(themeState.dark).catch(logged('System bars'));
  restyle();
  const onStorage = (event: StorageEvent) => {
    if (event.key !== THEME_KEY) return;
    applyTheme();
    restyle();
  };
  window.addEventListener('storage', onStorage);
  stops.push(() => window.removeEventListener('storage', onStorage));
  if (typeof matchMedia === 'function') {
    const query = matchMedia('(prefers-color-scheme: dark)');
    const onScheme = () => {
      if (themeState.preference === 'system') restyle();
    };
    query.addEventListener('change', onScheme);
    stops.push(() => query.removeEventListener('change', onScheme));
  }
}

function listenForMobileLinks(stops: (() => void)[]): void {
  void onAppUrlOpen((url) => {
    const action = mobileAppUrlAction(url);
    if (action.kind === 'route') loadPage(action.path);
    else if (action.kind === 'ignore') console.log('[deep-link] Mobile link not handled:', url);
    // Sign-in returns are taken by the sign-in flow that is waiting for them.
  })
    .then((stop) => stops.push(stop))
    .catch(logged('App links'));
}

/** Runs the start-up steps; returns whether this is the desktop build and how to stop listeners. */
export function startRootLayout(
  hooks: StartupHooks = defaultHooks,
  session: { signedIn: boolean } = { signedIn: false }
): { desktop: boolean; stop: () => void } {
  const stops: (() => void)[] = [];
  stops.push(initTheme());
  const desktop = isDesktop();
  const mobile = isMobile();

  if (mobile) {
    const fallback = setTimeout(() => hideOverlay(MOBILE_SPLASH), MOBILE_SPLASH_FALLBACK_MS);
    stops.push(() => clearTimeout(fallback));
    void hideNativeSplash(NATIVE_SPLASH_FADE_MS).catch(logged('Native splash'));
  }

  if (desktop) {
    hideOverlay(DESKTOP_SPLASH);
    stops.push(hooks.startDesktopChrome());
    const firstCheck = setTimeout(() => void hooks.checkForUpdates(false).catch(() => {}), FIRST_CHECK_DELAY_MS);
    stops.push(() => clearTimeout(firstCheck));
  }

  if (mobile) followThemeOnMobile(stops);

  if (desktop) {
    void hooks.startDesktopDeepLinks().then((stop) => stops.push(stop));
  } else if (mobile) {
    listenForMobileLinks(stops);
  }

  if (mobile) {
    void hooks
      .restoreSession(session.signedIn)
      .catch(logged('Session restore'))
      .finally(() => hideOverlay(MOBILE_SPLASH));
  } else {
    hideOverlay(MOBILE_SPLASH);
  }

  return { desktop, stop: () => stops.splice(0).forEach((stop) => stop()) };
}
