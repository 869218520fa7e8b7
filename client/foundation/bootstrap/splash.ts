// The loading overlays of index.html: `desktop-splash` and `mobile-splash`.

export const DESKTOP_SPLASH = 'desktop-splash';
export const MOBILE_SPLASH = 'mobile-splash';
const FADE_MS = 200;

/** Fades an overlay out and removes it; an overlay that is gone already is left alone. */
export function hideOverlay(id: string, doc: Document = document): void {
  const overlay = doc.getElementById(id);
  if (!overlay) return;
  overlay.style.opacity = '0';
  setTimeout(() => overlay.remove(), FADE_MS);
}
