// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { hideOverlay } from './splash';

afterEach(() => vi.useRealTimers());

describe('hideOverlay', () => {
  it('fades the overlay out and removes it 200 ms later', () => {
    vi.useFakeTimers();
    document.body.innerHTML = '<div id="desktop-splash" style="display:flex"></div>';
    hideOverlay('desktop-splash');
    const overlay = document.getElementById('desktop-splash');
    expect(overlay?.style.opacity).toBe('0');
    vi.advanceTimersByTime(199);
    expect(document.getElementById('desktop-splash')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.getElementById('desktop-splash')).toBeNull();
  });

  it('does nothing for an overlay that is gone', () => {
    document.body.innerHTML = '';
    expect(() => hideOverlay('mobile-splash')).not.toThrow();
  });
});
