// The tab strip's state for this window: the transitions of tab-state.ts, the navigation each one
// asks for, and the saved copy in local storage.

import {
  restoreTabs,
  serializeTabs,
  switchedTo,
  TABS_STORAGE_KEY,
  withActiveRoute,
  withoutTab,
  withTab,
  type Tab,
  type TabState
} from './tab-state';
import { DEFAULT_TAB_ROUTE, tabTitleFor } from './tab-title';

export interface TabPorts {
  /** Client navigation to a route of this client. */
  navigate(route: string): Promise<void>;
  /** Takes the window out of sight (closing the last tab). */
  hideWindow(): Promise<void>;
  storage(): Storage | undefined;
  newId(): string;
  /**
   * The last running switch has arrived. The page may have been redirected on the way, or named
   * itself; the active tab can now follow it.
   */
  arrived?(): void;
}

export class DesktopTabs {
  tabs = $state<Tab[]>([]);
  activeTabId = $state('');
  // A count, not a flag: a second switch may start before the first one's navigation ends.
  #switches = 0;
  #initialised = false;
  readonly #ports: TabPorts;

  constructor(ports: TabPorts) {
    this.#ports = ports;
  }

  /** True while a tab switch is navigating; the page that arrives then already is the tab's. */
  get switching(): boolean {
    return this.#switches > 0;
  }

  get initialised(): boolean {
    return this.#initialised;
  }

  /** Restores the saved tabs, or starts with one tab on the current route. Once per page load. */
  init(currentRoute: string): void {
    if (this.#initialised) return;
    this.#initialised = true;
    const restored = restoreTabs(this.#read(), currentRoute, this.#ports.newId());
    this.#set(restored.state, restored.fresh);
    if (restored.navigateTo) void this.#go(restored.navigateTo);
  }

  createTab(route: string = DEFAULT_TAB_ROUTE, title?: string, activate = true): Tab {
    const tab: Tab = { id: this.#ports.newId(), url: route, title: title?.trim() || tabTitleFor(route, undefined) };
    this.#set(withTab(this.#state(), tab, activate));
    if (activate) void this.#go(route);
    return tab;
  }

  closeTab(id: string): void {
    const closed = withoutTab(this.#state(), id);
    if (closed.kind === 'missing') return;
    if (closed.kind === 'last') {
      void this.#ports.hideWindow().catch(() => {});
      return;
    }
    this.#set(closed.state);
    if (closed.navigateTo) void this.#go(closed.navigateTo);
  }

  switchTab(id: string): void {
    const switched = switchedTo(this.#state(), id);
    if (!switched) return;
    this.#set(switched.state);
    void this.#go(switched.navigateTo);
  }

  updateActiveTab(route: string, pageTitle: string | undefined): void {
    const updated = withActiveRoute(this.#state(), route, pageTitle);
    if (updated) this.#set(updated);
  }

  #state(): TabState {
    return { tabs: this.tabs, activeTabId: this.activeTabId };
  }

  #set(state: TabState, save = true): void {
    this.tabs = state.tabs;
    this.activeTabId = state.activeTabId;
    if (save) this.#save();
  }

  async #go(route: string): Promise<void> {
    this.#switches += 1;
    try {
      await this.#ports.navigate(route);
    } catch (error) {
      console.error('[tabs] Navigation failed:', error);
    } finally {
      this.#switches -= 1;
    }
    if (this.#switches === 0) this.#ports.arrived?.();
  }

  #read(): string | null {
    try {
      return this.#ports.storage()?.getItem(TABS_STORAGE_KEY) ?? null;
    } catch {
      return null;
    }
  }

  #save(): void {
    try {
      this.#ports.storage()?.setItem(TABS_STORAGE_KEY, serializeTabs(this.#state()));
    } catch {
      // Full or disabled storage: the tabs still work for this page load.
    }
  }
}
