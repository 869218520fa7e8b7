import { describe, expect, it, vi } from 'vitest';
import { TABS_STORAGE_KEY, type Tab } from './tab-state';
import { DesktopTabs } from './tabs.svelte';

class MemoryStorage {
  items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, value);
}

function setup(saved?: unknown, arrived?: () => void) {
  const storage = new MemoryStorage();
  if (saved !== undefined) storage.items.set(TABS_STORAGE_KEY, typeof saved === 'string' ? saved : JSON.stringify(saved));
  let resolveNavigation: () => void = () => {};
  const navigate = vi.fn(() => new Promise<void>((resolve) => (resolveNavigation = resolve)));
  const hideWindow = vi.fn(async () => {});
  let next = 0;
  const tabs = new DesktopTabs({
    navigate,
    hideWindow,
    storage: () => storage as unknown as Storage,
    newId: () => `id${(next += 1)}`,
    arrived
  });
  const saved_ = () => JSON.parse(storage.getItem(TABS_STORAGE_KEY) ?? 'null') as { tabs: Tab[]; activeTabId: string };
  return { tabs, storage, navigate, hideWindow, saved: saved_, finishNavigation: () => resolveNavigation() };
}

const tab = (id: string, url: string, title: string): Tab => ({ id, url, title });
const THREE = {
  tabs: [tab('a', '/dashboard', 'Dashboard'), tab('b', '/1/2/contracts', 'Contracts'), tab('c', '/settings', 'Settings')],
  activeTabId: 'b'
};

describe('DesktopTabs', () => {
  it('restores three saved tabs and goes to the active one, as a switch', async () => {
    const { tabs, navigate, finishNavigation } = setup(THREE);
    tabs.init('/');
    expect(tabs.tabs).toEqual(THREE.tabs);
    expect(tabs.activeTabId).toBe('b');
    expect(navigate).toHaveBeenCalledWith('/1/2/contracts');
    expect(tabs.switching).toBe(true);
    finishNavigation();
    await vi.waitFor(() => expect(tabs.switching).toBe(false));
  });

  it('starts one saved tab on the current route from unreadable storage, once per page', () => {
    const { tabs, navigate, saved } = setup('{oops');
    tabs.init('/1/2/documents');
    tabs.init('/elsewhere');
    expect(tabs.tabs).toEqual([tab('id1', '/1/2/documents', 'Documents')]);
    expect(saved()).toEqual({ tabs: tabs.tabs, activeTabId: 'id1' });
    expect(navigate).not.toHaveBeenCalled();
  });

  it('opens a background tab without navigating, and a new active tab on the dashboard', () => {
    const { tabs, navigate, saved } = setup();
    tabs.init('/settings');
    const background = tabs.createTab('/1/2/mail?folder=in', '  Inbox ', false);
    expect(background).toEqual(tab('id2', '/1/2/mail?folder=in', 'Inbox'));
    expect(tabs.activeTabId).toBe('id1');
    expect(navigate).not.toHaveBeenCalled();

    const fresh = tabs.createTab();
    expect(fresh).toEqual(tab('id3', '/dashboard', 'Dashboard'));
    expect(tabs.activeTabId).toBe('id3');
    expect(navigate).toHaveBeenCalledWith('/dashboard');
    expect(saved().tabs.map((t) => t.id)).toEqual(['id1', 'id2', 'id3']);
  });

  it('closing the active middle tab of three activates the one to its right', () => {
    const { tabs, navigate, saved } = setup(THREE);
    tabs.init('/1/2/contracts');
    tabs.closeTab('b');
    expect(tabs.tabs.map((t) => t.id)).toEqual(['a', 'c']);
    expect(tabs.activeTabId).toBe('c');
    expect(navigate).toHaveBeenCalledWith('/settings');
    expect(saved().activeTabId).toBe('c');
  });

  it('closing the only tab hides the window and keeps the tab for the next start', async () => {
    const { tabs, hideWindow, saved } = setup();
    tabs.init('/1/2/budget');
    hideWindow.mockRejectedValueOnce('window gone');
    tabs.closeTab(tabs.activeTabId);
    expect(hideWindow).toHaveBeenCalledOnce();
    expect(tabs.tabs).toHaveLength(1);
    expect(saved().tabs).toEqual([tab('id1', '/1/2/budget', 'Budget')]);
    await Promise.resolve();
  });

  it('switches and saves, and ignores a switch to the active or an unknown tab', () => {
    const { tabs, navigate, saved } = setup(THREE);
    tabs.init('/1/2/contracts');
    tabs.switchTab('b');
    tabs.switchTab('nope');
    expect(navigate).not.toHaveBeenCalled();
    tabs.switchTab('a');
    expect(navigate).toHaveBeenCalledWith('/dashboard');
    expect(saved().activeTabId).toBe('a');
  });

  it('follows the page in the active tab', () => {
    const { tabs, saved } = setup(THREE);
    tabs.init('/1/2/contracts');
    tabs.updateActiveTab('/1/2/contracts/9', 'Contract CT-009');
    expect(saved().tabs[1]).toEqual(tab('b', '/1/2/contracts/9', 'Contract CT-009'));
    tabs.updateActiveTab('/1/2/budget', 'Ostrel');
    expect(saved().tabs[1]).toEqual(tab('b', '/1/2/budget', 'Budget'));
  });

  it('stays switching until the last of overlapping switches has arrived, and then says so once', async () => {
    const arrived = vi.fn();
    const { tabs, navigate } = setup(THREE, arrived);
    const pending: (() => void)[] = [];
    navigate.mockImplementation(() => new Promise<void>((resolve) => pending.push(resolve)));
    tabs.init('/1/2/contracts');
    tabs.switchTab('a');
    tabs.switchTab('c');
    pending[0]();
    await Promise.resolve();
    await Promise.resolve();
    expect(tabs.switching).toBe(true);
    expect(arrived).not.toHaveBeenCalled();
    pending[1]();
    await vi.waitFor(() => expect(tabs.switching).toBe(false));
    expect(arrived).toHaveBeenCalledOnce();
  });

  it('works on when storage refuses to be read or written', () => {
    const { tabs, storage } = setup(THREE);
    storage.getItem = () => {
      throw new Error('denied');
    };
    storage.setItem = () => {
      throw new Error('quota');
    };
    tabs.init('/x');
    tabs.createTab('/y', undefined, false);
    expect(tabs.tabs.map((t) => t.url)).toEqual(['/x', '/y']);
  });
});
