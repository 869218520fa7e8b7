// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyTheme, initTheme, readThemePreference, setTheme, themeState } from './theme.svelte';

// A controllable operating-system colour scheme.
function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener)
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    set(next: boolean) {
      dark = next;
      listeners.forEach((listener) => listener());
    }
  };
}

const root = () => document.documentElement;

beforeEach(() => {
  localStorage.clear();
  root().className = '';
  root().removeAttribute('data-theme');
});
afterEach(() => vi.unstubAllGlobals());

describe('applyTheme', () => {
  it.each([
    // [stored, system dark, dark class, data-theme]
    [null, true, true, 'system'],
    [null, false, false, 'system'],
    ['dark', false, true, 'dark'],
    ['light', true, false, 'light'],
    ['system', true, true, 'system'],
    ['purple', true, true, 'system']
  ])('stored %s with a dark system %s: dark %s, data-theme %s', (stored, systemDark, dark, attribute) => {
    fakeSystemScheme(systemDark as boolean);
    if (stored) localStorage.setItem('theme', stored as string);
    applyTheme();
    expect(root().classList.contains('dark')).toBe(dark);
    expect(root().getAttribute('data-theme')).toBe(attribute);
    expect(themeState.dark).toBe(dark);
  });

  it('counts storage that cannot be read as no preference', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readThemePreference()).toBe('system');
    vi.restoreAllMocks();
  });
});

describe('initTheme', () => {
  it('follows the system scheme while the preference is system, and only then', () => {
    const system = fakeSystemScheme(true);
    const stop = initTheme();
    expect(root().classList.contains('dark')).toBe(true);
    system.set(false);
    expect(root().classList.contains('dark')).toBe(false);

    setTheme('dark');
    system.set(true);
    system.set(false);
    expect(root().classList.contains('dark')).toBe(true);
    stop();
  });
});

describe('setTheme', () => {
  it('stores the preference and applies it', () => {
    fakeSystemScheme(false);
    setTheme('dark');
    expect(localStorage.getItem('theme')).toBe('dark');
    expect(root().getAttribute('data-theme')).toBe('dark');
    setTheme('system');
    expect(root().classList.contains('dark')).toBe(false);
    expect(root().getAttribute('data-theme')).toBe('system');
  });
});
