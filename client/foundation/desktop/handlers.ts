// The desktop chrome's page-wide listeners: keyboard shortcuts, links opened in background tabs,
// the context menu, and close requests turned into hiding.

import { onCloseRequested, hide } from '$foundation/platform/window';
import { allowsContextMenu } from './context-menu';
import { backgroundTabFor, isMiddleClickOnOwnLink } from './link-clicks';
import { chromeSession, currentRoute, followPage, type ChromeSession } from './session';
import { shortcutFor } from './shortcuts';

function listenFor(target: Document, type: string, handler: (event: Event) => void, capture = false): () => void {
  target.addEventListener(type, handler, capture);
  return () => target.removeEventListener(type, handler, capture);
}

function onKey(session: ChromeSession): (event: Event) => void {
  return (event) => {
    const action = shortcutFor(event as KeyboardEvent);
    if (!action) return;
    event.preventDefault();
    void session.actions.run(action, 'keyboard');
  };
}

// Caught before the page's own handlers see the press (capture on the document).
function onLinkPress(session: ChromeSession): (event: Event) => void {
  return (event) => {
    const press = event as MouseEvent;
    const tab = backgroundTabFor(press, location.origin);
    if (tab) {
      event.preventDefault();
      if (press.type === 'click') event.stopPropagation();
      session.tabs.createTab(tab.route, tab.title, false);
    } else if (isMiddleClickOnOwnLink(press, location.origin)) {
      event.preventDefault();
    }
  };
}

function onContextMenu(event: Event): void {
  if (!allowsContextMenu(event.target)) event.preventDefault();
}

// The window stays, hidden: the tray, a second launch or another window brings it back.
function hideOnCloseRequest(): () => void {
  let stopped = false;
  let unlisten: (() => Promise<void>) | undefined;
  onCloseRequested(() => void hide().catch(() => {}))
    .then((stop) => {
      if (stopped) void stop().catch(() => {});
      else unlisten = stop;
    })
    .catch((error: unknown) => console.error('[titlebar] Close requests are not handled:', error));
  return () => {
    stopped = true;
    void unlisten?.().catch(() => {});
  };
}

export function installDesktopChrome(session: ChromeSession = chromeSession()): () => void {
  session.tabs.init(currentRoute());
  followPage(session.tabs);
  // The web view keeps its zoom across reloads, while the level starts again at 1 with each page.
  session.zoom.reset();
  const linkPress = onLinkPress(session);
  const stops = [
    session.focus.follow(),
    listenFor(document, 'keydown', onKey(session)),
    listenFor(document, 'click', linkPress, true),
    listenFor(document, 'mousedown', linkPress, true),
    listenFor(document, 'auxclick', linkPress, true),
    listenFor(document, 'contextmenu', onContextMenu),
    hideOnCloseRequest()
  ];
  return () => stops.splice(0).forEach((stop) => stop());
}
