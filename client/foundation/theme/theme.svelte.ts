// The colour theme: a stored preference (`theme`: light, dark or system) and the effective theme
// that follows the operating system while the preference is `system`. The inline script in
// app.html applies the same rule before the first paint; this module keeps it in force afterwards.

import { setSystemBarStyle } from '$foundation/platform/mobile';
import { isMobile } from '$foundation/platform/platform';

export type ThemePreference = 'light' | 'dark' | 'system';

export const THEME_KEY = 'theme';
const DARK_QUERY = '(prefers-color-scheme: dark)';

/** The theme in force, for components that pick colours themselves (toasts, charts). */
export const themeState = $state({ preference: 'system' as ThemePreference, dark: false });

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export function readThemePreference(): ThemePreference {
  let stored: string | null | undefined;
  try {
    stored = storage()?.getItem(THEME_KEY);
  } catch {
    stored = undefined;
  }
  return stored === 'light' || stored === 'dark' || stored === 'system' ? stored : 'system';
}

function systemPrefersDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches;
}

export function isDarkTheme(preference: ThemePreference, systemDark: boolean): boolean {
  return preference === 'dark' || (preference === 'system' && systemDark);
}

export function applyTheme(
  preference: ThemePreference = readThemePreference(),
  root: HTMLElement = document.documentElement
): boolean {
  const dark = isDarkTheme(preference, systemPrefersDark());
  root.classList.toggle('dark', dark);
  root.setAttribute('data-theme', preference);
  themeState.preference = preference;
  themeState.dark = dark;
  return dark;
}

/** Applies the theme and follows the operating system's scheme; returns the stop function. */
export function initTheme(): () => void {
  applyTheme();
  if (typeof matchMedia !== 'function') return () => {};
  const query = matchMedia(DARK_QUERY);
  const onChange = () => applyTheme();
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

export function setTheme(preference: ThemePreference): void {
  try {
    storage()?.setItem(THEME_KEY, preference);
  } catch {
    // Storage may be full or disabled; the choice still holds for this page.
  }
  const dark = applyTheme(preference);
  if (isMobile()) {
    // Light bar content on a dark theme, dark content on a light one.
    void setSystemBarStyle(dark).catch((error) => console.error('[theme] System bars:', error));
  }
}
