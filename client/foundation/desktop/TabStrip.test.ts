// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';

vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));

const { goto } = await import('$app/navigation');
const { default: TabStrip } = await import('./TabStrip.svelte');
const { chromeSession } = await import('./session');
const { TABS_STORAGE_KEY } = await import('./tab-state');

beforeAll(() => {
  localStorage.setItem(
    TABS_STORAGE_KEY,
    JSON.stringify({
      tabs: [
        { id: 'a', url: '/dashboard', title: 'Dashboard' },
        { id: 'b', url: '/1/2/contracts', title: 'Contracts and the longest title anyone ever gave a page' },
        { id: 'c', url: '/settings', title: 'Settings' }
      ],
      activeTabId: 'b'
    })
  );
  chromeSession().tabs.init('/1/2/contracts');
});

// Tab switches follow the page a moment after they arrive; let that happen while the document exists.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 100)));

describe('TabStrip', () => {
  it('is a tab list whose selected tab is the active one, titled in full for the tooltip', () => {
    render(TabStrip);
    const list = screen.getByRole('tablist', { name: 'Tabs' });
    const tabs = screen.getAllByRole('tab');
    expect(list.contains(tabs[0])).toBe(true);
    expect(tabs.map((tab) => tab.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
    expect(tabs.map((tab) => tab.tabIndex)).toEqual([-1, 0, -1]);
    expect(tabs[1].getAttribute('title')).toBe('Contracts and the longest title anyone ever gave a page');
    expect(screen.getByRole('button', { name: 'New tab' })).toBeTruthy();
  });

  it('switches on a click, moves with the arrow keys and closes with Delete or the close button', async () => {
    render(TabStrip);
    await fireEvent.click(screen.getByRole('tab', { name: 'Settings' }));
    expect(goto).toHaveBeenCalledWith('/settings');
    expect(screen.getByRole('tab', { name: 'Settings' }).getAttribute('aria-selected')).toBe('true');

    const settings = screen.getByRole('tab', { name: 'Settings' });
    settings.focus();
    await fireEvent.keyDown(settings, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(screen.getByRole('tab', { name: 'Dashboard' }));

    await fireEvent.keyDown(document.activeElement!, { key: 'Delete' });
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent?.trim())).toEqual([
      'Contracts and the longest title anyone ever gave a page',
      'Settings'
    ]);

    await fireEvent.click(screen.getByRole('button', { name: 'Close Settings' }));
    expect(screen.getAllByRole('tab')).toHaveLength(1);
    expect(goto).toHaveBeenLastCalledWith('/1/2/contracts');
  });
});
