// Opening a record in a new tab: on the desktop a tab of this window's own tab strip (the
// desktop chrome is loaded only there), in a browser a new window.

import { isDesktop } from '$foundation/platform/platform';

export interface RouteOpener {
  isDesktop(): boolean;
  openTab(route: string): Promise<void>;
  openWindow(route: string): void;
}

const defaultOpener: RouteOpener = {
  isDesktop,
  async openTab(route) {
    const { chromeSession } = await import('$foundation/desktop/session');
    chromeSession().tabs.createTab(route);
  },
  openWindow(route) {
    window.open(route, '_blank', 'noopener');
  }
};

export async function openInNewTab(route: string, opener: RouteOpener = defaultOpener): Promise<void> {
  if (opener.isDesktop()) await opener.openTab(route);
  else opener.openWindow(route);
}
