// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '$foundation/platform/fake-host';
import { startRootLayout, type StartupHooks } from './startup';

let host: FakeHost | undefined;

function overlays() {
  document.body.innerHTML = '<div id="desktop-splash"></div><div id="mobile-splash"></div>';
}
const present = (id: string) => document.getElementById(id) !== null;

function hooks(): StartupHooks {
  return {
    startDesktopChrome: vi.fn(() => () => {}),
    checkForUpdates: vi.fn(async () => null),
    startDesktopDeepLinks: vi.fn(async () => () => {}),
    restoreSession: vi.fn(async () => {})
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  overlays();
});
afterEach(() => {
  host?.remove();
  host = undefined;
  delete (globalThis as Record<string, unknown>).__OSTREL_MOBILE__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('startRootLayout', () => {
  it('on the desktop hides its overlay, starts the chrome and deep links, and checks for updates after 10 s', async () => {
    host = installFakeHost();
    const steps = hooks();
    const started = startRootLayout(steps);
    expect(started.desktop).toBe(true);
    expect(document.documentElement.getAttribute('data-theme')).toBe('system');
    expect(steps.startDesktopChrome).toHaveBeenCalledOnce();
    expect(steps.startDesktopDeepLinks).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(200);
    expect(present('desktop-splash')).toBe(false);
    expect(present('mobile-splash')).toBe(false);
    vi.advanceTimersByTime(9_799);
    expect(steps.checkForUpdates).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(steps.checkForUpdates).toHaveBeenCalledWith(false);
    started.stop();
  });

  it('in the browser starts nothing of the desktop', () => {
    const steps = hooks();
    const started = startRootLayout(steps);
    expect(started.desktop).toBe(false);
    vi.advanceTimersByTime(20_000);
    expect(steps.startDesktopChrome).not.toHaveBeenCalled();
    expect(steps.startDesktopDeepLinks).not.toHaveBeenCalled();
    expect(steps.checkForUpdates).not.toHaveBeenCalled();
    // The desktop overlay was never shown in the browser; only the mobile one is cleared away.
    expect(present('desktop-splash')).toBe(true);
    expect(present('mobile-splash')).toBe(false);
  });

  it('in the mobile shell hides the mobile overlay once the session restore is done', async () => {
    (globalThis as Record<string, unknown>).__OSTREL_MOBILE__ = { isNativePlatform: () => true };
    const steps = hooks();
    const started = startRootLayout(steps, { signedIn: true });
    await vi.advanceTimersByTimeAsync(200);
    expect(steps.restoreSession).toHaveBeenCalledWith(true);
    expect(present('mobile-splash')).toBe(false);
    expect(steps.startDesktopDeepLinks).not.toHaveBeenCalled();
    started.stop();
  });
});
