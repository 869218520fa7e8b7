// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '$foundation/platform/fake-host';

vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));

const { goto } = await import('$app/navigation');
const { installDesktopChrome } = await import('./handlers');
const { chromeSession, followPage } = await import('./session');
const { DesktopTabs } = await import('./tabs.svelte');
const { TABS_STORAGE_KEY } = await import('./tab-state');

let host: FakeHost;
let stop: () => void;
let eventIds = 0;

beforeAll(() => {
  localStorage.clear();
  history.replaceState(null, '', '/dev/titlebar');
  document.title = 'Title bar check';
  host = installFakeHost({
    'plugin:event|listen': () => (eventIds += 1),
    'plugin:event|unlisten': () => null,
    'plugin:window|hide': () => null,
    'plugin:webview|set_webview_zoom': () => null
  });
  document.body.innerHTML = `
    <div id="page"><a id="link" href="/1/2/documents?folder=7">Drawings</a>
    <a id="away" href="https://example.test/">Away</a><p id="text">text</p><input id="field"></div>`;
  stop = installDesktopChrome();
});

afterAll(async () => {
  // Tab switches follow the page a moment after they arrive; let that happen while the document exists.
  await new Promise((resolve) => setTimeout(resolve, 100));
  stop();
  host.remove();
});

function saved(): { tabs: { url: string; title: string }[]; activeTabId: string } {
  return JSON.parse(localStorage.getItem(TABS_STORAGE_KEY) ?? 'null');
}

describe('installDesktopChrome', () => {
  it('starts one tab on the current page and puts the web view back to the level 1 it starts from', async () => {
    expect(saved().tabs).toEqual([expect.objectContaining({ url: '/dev/titlebar' })]);
    expect(host.calls).toContainEqual({ command: 'plugin:webview|set_webview_zoom', args: { value: 1 } });
    // The first page is followed like any later one: its title reaches the tab.
    await vi.waitFor(() => expect(saved().tabs[0].title).toBe('Title bar check'));
  });

  it('opens a Ctrl-clicked link of this client in a background tab, unseen by the page', () => {
    const pageSaw = vi.fn();
    document.getElementById('page')!.addEventListener('click', pageSaw);
    const click = new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true, button: 0 });
    document.getElementById('link')!.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(pageSaw).not.toHaveBeenCalled();
    expect(saved().tabs.map((tab) => [tab.url, tab.title])).toEqual([
      ['/dev/titlebar', 'Title bar check'],
      ['/1/2/documents?folder=7', 'Drawings']
    ]);
    expect(chromeSession().tabs.activeTabId).toBe(saved().activeTabId);
    expect(goto).not.toHaveBeenCalled();
  });

  it('leaves a Ctrl-click on another origin and a plain click to the page', () => {
    // The page (here: the router) takes the clicks it gets.
    const router = vi.fn((event: Event) => event.preventDefault());
    document.addEventListener('click', router);
    const away = new MouseEvent('click', { bubbles: true, cancelable: true, metaKey: true, button: 0 });
    document.getElementById('away')!.dispatchEvent(away);
    const plain = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
    document.getElementById('link')!.dispatchEvent(plain);
    expect(saved().tabs).toHaveLength(2);
    expect(router).toHaveBeenCalledTimes(2);
    document.removeEventListener('click', router);
  });

  it('turns Ctrl+T into a new active tab on the dashboard and keeps the key from the page', () => {
    const key = new KeyboardEvent('keydown', { key: 't', ctrlKey: true, bubbles: true, cancelable: true });
    document.getElementById('text')!.dispatchEvent(key);
    expect(key.defaultPrevented).toBe(true);
    expect(goto).toHaveBeenCalledWith('/dashboard');
    expect(saved().tabs.at(-1)?.url).toBe('/dashboard');
  });

  it('hides the window when it is asked to close', async () => {
    const listen = host.calls.find(
      (call) => call.command === 'plugin:event|listen' && call.args.event === 'window://close-requested'
    );
    expect(listen).toBeDefined();
    host.run(listen!.args.handler as number, { event: 'window://close-requested', id: 1, payload: null });
    await vi.waitFor(() => expect(host.commands()).toContain('plugin:window|hide'));
  });

  it('keeps the context menu for text fields only', () => {
    const over = (id: string) => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById(id)!.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(over('text')).toBe(true);
    expect(over('field')).toBe(false);
  });
});

describe('followPage', () => {
  function localTabs() {
    const tabs = new DesktopTabs({
      navigate: () => new Promise<void>(() => {}),
      hideWindow: async () => {},
      storage: () => undefined,
      newId: (() => {
        let n = 0;
        return () => `t${(n += 1)}`;
      })()
    });
    tabs.init('/dev/titlebar');
    return tabs;
  }

  it('gives the active tab the page a moment after a navigation', () => {
    vi.useFakeTimers();
    try {
      const tabs = localTabs();
      document.title = 'Ostrel';
      followPage(tabs);
      document.title = 'Contract CT-001';
      vi.advanceTimersByTime(60);
      expect(tabs.tabs[0]).toMatchObject({ url: '/dev/titlebar', title: 'Contract CT-001' });
    } finally {
      vi.useRealTimers();
    }
  });

  it('leaves the tabs alone when a tab switch starts before the moment has passed', () => {
    vi.useFakeTimers();
    try {
      const tabs = localTabs();
      const other = tabs.createTab('/1/2/mail', 'Mail', false);
      document.title = 'Somewhere else';
      followPage(tabs);
      tabs.switchTab(other.id);
      followPage(tabs);
      vi.advanceTimersByTime(60);
      expect(tabs.tabs.map((tab) => [tab.url, tab.title])).toEqual([
        ['/dev/titlebar', 'Titlebar'],
        ['/1/2/mail', 'Mail']
      ]);
    } finally {
      vi.useRealTimers();
    }
  });
});
