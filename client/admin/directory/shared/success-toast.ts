// After a change a directory page loads again with `?success={text}` and shows the text as a
// success toast. Anyone can write such an address and send it round, so the page shows only texts
// it set itself: before it reloads it keeps the text in session storage, and the text in the
// address is shown once, only when it matches one kept there. The parameter always goes.

import { showSuccess } from '$foundation/api/messages';

export const SUCCESS_STORAGE_KEY = 'ostrel-directory-success';
export const SUCCESS_PARAM = 'success';

/** Texts waiting to be shown; old ones fall off so the list stays small. */
const KEPT = 10;

export type SuccessStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

function sessionStore(): SuccessStore | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

function readKept(store: SuccessStore | null): string[] {
  try {
    const parsed: unknown = JSON.parse(store?.getItem(SUCCESS_STORAGE_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((text): text is string => typeof text === 'string') : [];
  } catch {
    return [];
  }
}

function writeKept(store: SuccessStore | null, texts: string[]): void {
  try {
    if (texts.length === 0) store?.removeItem(SUCCESS_STORAGE_KEY);
    else store?.setItem(SUCCESS_STORAGE_KEY, JSON.stringify(texts));
  } catch {
    // Without storage the page shows no success text after reloading, which is safe.
  }
}

/** The page may show `text` once, the next time an address asks for it. */
export function rememberSuccess(text: string, store: SuccessStore | null = sessionStore()): void {
  writeKept(store, [...readKept(store).filter((kept) => kept !== text), text].slice(-KEPT));
}

const relative = (url: URL) => `${url.pathname}${url.search}${url.hash}`;

/**
 * Keeps `text` and returns the page's own address (path, query, fragment) with `?success=` set,
 * for the reload that shows it.
 */
export function successReloadAddress(current: URL | string, text: string, store: SuccessStore | null = sessionStore()): string {
  rememberSuccess(text, store);
  const url = new URL(current, 'http://page.invalid');
  url.searchParams.set(SUCCESS_PARAM, text);
  return relative(url);
}

export interface SuccessParam {
  /** The text to show, or null when the address has none or the page did not set it. */
  message: string | null;
  /** The address without the parameter, or null when there was none to remove. */
  address: string | null;
}

/** Reads and forgets `?success=`: a text the page kept is shown once and kept no longer. */
export function takeSuccess(url: URL, store: SuccessStore | null = sessionStore()): SuccessParam {
  if (!url.searchParams.has(SUCCESS_PARAM)) return { message: null, address: null };
  const asked = url.searchParams.get(SUCCESS_PARAM) ?? '';
  const clean = new URL(url);
  clean.searchParams.delete(SUCCESS_PARAM);
  const kept = readKept(store);
  const index = asked === '' ? -1 : kept.indexOf(asked);
  if (index >= 0) writeKept(store, kept.filter((_, position) => position !== index));
  return { message: index >= 0 ? asked : null, address: relative(clean) };
}

/** What a page does with its address once it has loaded: show the kept text, drop the parameter. */
export function consumeSuccess(
  url: URL,
  replaceAddress: (address: string) => void,
  show: (text: string) => unknown = showSuccess,
  store: SuccessStore | null = sessionStore()
): void {
  const { message, address } = takeSuccess(url, store);
  if (address !== null) replaceAddress(address);
  if (message !== null) show(message);
}
