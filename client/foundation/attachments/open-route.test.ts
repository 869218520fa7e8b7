import { describe, expect, it, vi } from 'vitest';
import { openInNewTab, type RouteOpener } from './open-route';

function opener(desktop: boolean) {
  return { isDesktop: () => desktop, openTab: vi.fn(async () => {}), openWindow: vi.fn() } satisfies RouteOpener;
}

describe('opening a record in a new tab', () => {
  it('opens a tab of the window on the desktop', async () => {
    const desktop = opener(true);
    await openInNewTab('/o1/p1/documents/d1', desktop);
    expect(desktop.openTab).toHaveBeenCalledWith('/o1/p1/documents/d1');
    expect(desktop.openWindow).not.toHaveBeenCalled();
  });

  it('opens a new window in a browser', async () => {
    const browser = opener(false);
    await openInNewTab('/o1/p1/documents/d1', browser);
    expect(browser.openWindow).toHaveBeenCalledWith('/o1/p1/documents/d1');
    expect(browser.openTab).not.toHaveBeenCalled();
  });
});
