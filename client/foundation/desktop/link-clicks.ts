// Which pointer presses on links open a background tab instead of following the link.

export interface BackgroundTab {
  /** Path and query of the link. */
  route: string;
  /** The link's text, when it has any. */
  title: string | undefined;
}

export interface LinkPress {
  type: string;
  button: number;
  ctrlKey: boolean;
  metaKey: boolean;
  target: EventTarget | null;
}

function linkOf(target: EventTarget | null): Element | null {
  // A press on a link's text node still belongs to the link.
  const node = target as Node | null;
  const element = node && node.nodeType === 3 ? node.parentElement : (target as Element | null);
  return typeof element?.closest === 'function' ? element.closest('a[href]') : null;
}

function sameOriginUrl(link: Element, origin: string): URL | null {
  const href = link.getAttribute('href');
  if (href === null) return null;
  let url: URL;
  try {
    url = new URL(href, link.ownerDocument.baseURI);
  } catch {
    return null;
  }
  return url.origin === origin ? url : null;
}

/**
 * A Ctrl- or Command-click, or a press of the middle button, on a link of this client: the tab it
 * should open. Null for every other press, which the page and the web view handle as usual.
 */
export function backgroundTabFor(press: LinkPress, origin: string): BackgroundTab | null {
  const modifiedClick = press.type === 'click' && press.button === 0 && (press.ctrlKey || press.metaKey);
  const middlePress = press.type === 'mousedown' && press.button === 1;
  if (!modifiedClick && !middlePress) return null;
  const link = linkOf(press.target);
  if (!link) return null;
  const url = sameOriginUrl(link, origin);
  if (!url) return null;
  const text = link.textContent?.trim();
  return { route: url.pathname + url.search, title: text ? text : undefined };
}

/**
 * The middle button's click that follows a caught press: the web view would open the link in a
 * new window unless this is cancelled as well.
 */
export function isMiddleClickOnOwnLink(press: LinkPress, origin: string): boolean {
  if (press.type !== 'auxclick' || press.button !== 1) return false;
  const link = linkOf(press.target);
  return link !== null && sameOriginUrl(link, origin) !== null;
}
