// The desktop tabs as plain values: each change is a function from one state to the next, and
// says where the page has to go, so the store around it only navigates and saves.

import { tabTitleFor } from './tab-title';

export interface Tab {
  id: string;
  /** A client route: path and query. */
  url: string;
  title: string;
}

export interface TabState {
  tabs: Tab[];
  activeTabId: string;
}

/** Shared by every window of the application: they share one web storage. */
export const TABS_STORAGE_KEY = 'ostrel-desktop-tabs';

/**
 * A path of this client. Saved state comes back from storage that any page of the origin can
 * write, so nothing that would leave the client (`//host`, `/\host`, `https:`) is taken as a tab.
 */
export function isClientRoute(url: unknown): url is string {
  return typeof url === 'string' && url.startsWith('/') && url[1] !== '/' && url[1] !== '\\';
}

function readTab(value: unknown): Tab | null {
  if (typeof value !== 'object' || value === null) return null;
  const { id, url, title } = value as Record<string, unknown>;
  if (typeof id !== 'string' || !id || !isClientRoute(url) || typeof title !== 'string') return null;
  return { id, url, title };
}

/** The saved state, or null when there is none worth restoring (missing, unreadable or empty). */
export function parseSavedTabs(text: string | null | undefined): TabState | null {
  if (!text) return null;
  let saved: unknown;
  try {
    saved = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof saved !== 'object' || saved === null) return null;
  const { tabs, activeTabId } = saved as Record<string, unknown>;
  if (!Array.isArray(tabs)) return null;
  const seen = new Set<string>();
  const kept: Tab[] = [];
  for (const entry of tabs) {
    const tab = readTab(entry);
    // Two tabs with one id could never be told apart by close or switch.
    if (!tab || seen.has(tab.id)) continue;
    seen.add(tab.id);
    kept.push(tab);
  }
  if (kept.length === 0) return null;
  const active = kept.find((tab) => tab.id === activeTabId) ?? kept[0];
  return { tabs: kept, activeTabId: active.id };
}

export function serializeTabs(state: TabState): string {
  return JSON.stringify({ tabs: state.tabs, activeTabId: state.activeTabId });
}

export function activeTab(state: TabState): Tab | undefined {
  return state.tabs.find((tab) => tab.id === state.activeTabId);
}

export interface Restored {
  state: TabState;
  /** The route the page must go to, when the restored active tab is elsewhere. */
  navigateTo: string | null;
  /** Nothing could be restored; the fresh state still has to be saved. */
  fresh: boolean;
}

/** The route the host opens a window on; anything else was loaded on purpose. */
export const ENTRY_ROUTE = '/';

export function restoreTabs(savedText: string | null | undefined, currentRoute: string, newId: string): Restored {
  const saved = parseSavedTabs(savedText);
  if (saved) {
    const active = activeTab(saved);
    if (!active || active.url === currentRoute) return { state: saved, navigateTo: null, fresh: false };
    // A window opening on its entry page goes back to where the user was.
    if (currentRoute === ENTRY_ROUTE) return { state: saved, navigateTo: active.url, fresh: false };
    // A full load of another route was asked for (the landing after a sign-in, a link): sending
    // the page back to the saved tab would undo it, so the active tab takes that route instead.
    const followed = withActiveRoute(saved, currentRoute, undefined) ?? saved;
    return { state: followed, navigateTo: null, fresh: false };
  }
  const tab: Tab = { id: newId, url: currentRoute, title: tabTitleFor(currentRoute, undefined) };
  return { state: { tabs: [tab], activeTabId: tab.id }, navigateTo: null, fresh: true };
}

export function withTab(state: TabState, tab: Tab, activate: boolean): TabState {
  return { tabs: [...state.tabs, tab], activeTabId: activate ? tab.id : state.activeTabId };
}

export type Closed =
  | { kind: 'missing' }
  /** The only tab stays; the window goes out of sight instead. */
  | { kind: 'last' }
  | { kind: 'closed'; state: TabState; navigateTo: string | null };

export function withoutTab(state: TabState, id: string): Closed {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return { kind: 'missing' };
  if (state.tabs.length === 1) return { kind: 'last' };
  const tabs = state.tabs.filter((tab) => tab.id !== id);
  if (state.activeTabId !== id) return { kind: 'closed', state: { tabs, activeTabId: state.activeTabId }, navigateTo: null };
  // The tab that moved into the closed one's place, or the new last one.
  const next = tabs[Math.min(index, tabs.length - 1)];
  return { kind: 'closed', state: { tabs, activeTabId: next.id }, navigateTo: next.url };
}

/** The state with `id` active, or null when there is nothing to do. */
export function switchedTo(state: TabState, id: string): { state: TabState; navigateTo: string } | null {
  if (id === state.activeTabId) return null;
  const tab = state.tabs.find((candidate) => candidate.id === id);
  if (!tab) return null;
  return { state: { tabs: state.tabs, activeTabId: id }, navigateTo: tab.url };
}

/** The state with the active tab showing `route`, or null when nothing changes. */
export function withActiveRoute(state: TabState, route: string, pageTitle: string | undefined): TabState | null {
  const current = activeTab(state);
  if (!current) return null;
  const title = tabTitleFor(route, pageTitle);
  if (current.url === route && current.title === title) return null;
  const updated: Tab = { ...current, url: route, title };
  return { tabs: state.tabs.map((tab) => (tab.id === current.id ? updated : tab)), activeTabId: state.activeTabId };
}
