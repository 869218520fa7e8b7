// The desktop chrome of this window, made once per page load: the tabs, the zoom level and the
// commands, wired to the host and the router. Only the desktop build ever imports this module.

import { env } from '$env/dynamic/public';
import { goto } from '$app/navigation';
import { randomId } from '$foundation/api/ids';
import { showInfo } from '$foundation/api/messages';
import { exitApp, getAppName, getAppVersion, openExternal } from '$foundation/platform/host-services';
import { invoke } from '$foundation/platform/invoke';
import { createWindow, setZoom } from '$foundation/platform/webview';
import { hide, isFullscreen, setFullscreen } from '$foundation/platform/window';
import { checkForUpdates } from '$foundation/updates/updates';
import { ChromeActions, type EditCommand } from './actions';
import { DesktopTabs } from './tabs.svelte';
import { WindowZoom } from './zoom';

export const DEFAULT_WEBSITE_URL = 'https://ostrel.com';
export const DEFAULT_SUPPORT_EMAIL = 'support@ostrel.com';

/** Marks the title bar and its menus, so focus inside them is not taken for the page's. */
export const CHROME_ATTRIBUTE = 'data-desktop-chrome';

function setting(name: string, fallback: string): string {
  const value = (env as Record<string, string | undefined>)[name]?.trim();
  return value ? value : fallback;
}

export function currentRoute(): string {
  return location.pathname + location.search;
}

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/**
 * The element of the page that last had the focus. Choosing Copy or Paste in a menu moves the
 * focus into the menu; the edit commands give it back first, so they act on what the user edited.
 */
class PageFocus {
  #last: HTMLElement | null = null;

  follow(): () => void {
    const onFocus = (event: FocusEvent) => {
      const target = event.target;
      if (target instanceof HTMLElement && !target.closest(`[${CHROME_ATTRIBUTE}]`)) this.#last = target;
    };
    document.addEventListener('focusin', onFocus);
    return () => document.removeEventListener('focusin', onFocus);
  }

  restore(): void {
    const last = this.#last;
    if (last?.isConnected && document.activeElement !== last) last.focus({ preventScroll: true });
  }
}

export interface ChromeSession {
  tabs: DesktopTabs;
  zoom: WindowZoom;
  actions: ChromeActions;
  focus: PageFocus;
}

function createSession(): ChromeSession {
  const focus = new PageFocus();
  const navigate = (route: string) => goto(route);
  const tabs = new DesktopTabs({
    navigate,
    hideWindow: () => hide(),
    storage,
    newId: randomId,
    arrived: () => followPage(tabs)
  });
  const zoom = new WindowZoom((level) => setZoom(level));
  const edit = (command: EditCommand) => {
    focus.restore();
    document.execCommand(command);
  };
  const actions = new ChromeActions({
    tabs,
    zoom,
    navigate,
    reload: () => location.reload(),
    now: () => Date.now(),
    openWindow: createWindow,
    exit: exitApp,
    isFullscreen: () => isFullscreen(),
    setFullscreen: (value) => setFullscreen(value),
    edit,
    paste: async () => {
      const text = await navigator.clipboard.readText();
      focus.restore();
      document.execCommand('insertText', false, text);
    },
    checkForUpdates: () => checkForUpdates(true),
    openSearch: () => {
      document.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, bubbles: true, cancelable: true })
      );
    },
    openExternal,
    appName: getAppName,
    appVersion: getAppVersion,
    info: (text) => void showInfo(text),
    websiteUrl: setting('PUBLIC_WEBSITE_URL', DEFAULT_WEBSITE_URL),
    supportEmail: setting('PUBLIC_SUPPORT_EMAIL', DEFAULT_SUPPORT_EMAIL)
  });
  return { tabs, zoom, actions, focus };
}

let session: ChromeSession | undefined;

export function chromeSession(): ChromeSession {
  session ??= createSession();
  return session;
}

// The page sets its title as it mounts, a moment after the navigation completes.
const TITLE_SETTLE_MS = 50;

/** After a navigation (or the first page), the active tab takes the page's route and title. */
export function followPage(tabs: DesktopTabs): void {
  if (tabs.switching) return;
  const tab = tabs.activeTabId;
  setTimeout(() => {
    // A tab switch since then owns the page; this navigation's page is no longer the tab's.
    if (tabs.switching || tabs.activeTabId !== tab) return;
    tabs.updateActiveTab(currentRoute(), document.title);
  }, TITLE_SETTLE_MS);
}

/** Lets the window be moved by the pointer that is down on the title bar. */
export async function startDragging(): Promise<void> {
  await invoke('plugin:window|start_dragging');
}
