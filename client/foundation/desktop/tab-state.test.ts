import { describe, expect, it } from 'vitest';
import {
  isClientRoute,
  parseSavedTabs,
  restoreTabs,
  serializeTabs,
  switchedTo,
  withActiveRoute,
  withoutTab,
  withTab,
  type Tab,
  type TabState
} from './tab-state';

const tab = (id: string, url = `/${id}`, title = id.toUpperCase()): Tab => ({ id, url, title });
const three = (activeTabId: string): TabState => ({ tabs: [tab('a'), tab('b'), tab('c')], activeTabId });

describe('parseSavedTabs', () => {
  it.each([
    ['nothing saved', null],
    ['an empty text', ''],
    ['broken JSON', '{"tabs": ['],
    ['JSON null', 'null'],
    ['a number', '42'],
    ['tabs that are not a list', '{"tabs": {"0": {}}, "activeTabId": "a"}'],
    ['an empty list', '{"tabs": [], "activeTabId": "a"}'],
    ['only unreadable tabs', '{"tabs": [{"id": 3}, null, {"id": "x", "url": "https://evil.test/", "title": "x"}]}']
  ])('restores nothing from %s', (_, text) => {
    expect(parseSavedTabs(text)).toBeNull();
  });

  it('keeps the readable tabs and the saved active one', () => {
    const text = JSON.stringify({
      tabs: [tab('a'), { id: 'b' }, tab('c', '//evil.test/x'), tab('d'), tab('a', '/again')],
      activeTabId: 'd'
    });
    expect(parseSavedTabs(text)).toEqual({ tabs: [tab('a'), tab('d')], activeTabId: 'd' });
  });

  it('makes the first tab active when the saved one is gone', () => {
    const text = JSON.stringify({ tabs: [tab('a'), tab('b')], activeTabId: 'gone' });
    expect(parseSavedTabs(text)?.activeTabId).toBe('a');
  });

  it('reads back what it wrote', () => {
    expect(parseSavedTabs(serializeTabs(three('b')))).toEqual(three('b'));
  });
});

describe('isClientRoute', () => {
  it.each([
    ['/dashboard?x=1', true],
    ['/', true],
    ['//evil.test/', false],
    ['/\\evil.test/', false],
    ['https://evil.test/', false],
    ['javascript:alert(1)', false],
    ['dashboard', false],
    [42, false]
  ])('%j is a client route: %s', (url, expected) => {
    expect(isClientRoute(url)).toBe(expected);
  });
});

describe('restoreTabs', () => {
  it('goes to the saved active tab when the window opened elsewhere', () => {
    const restored = restoreTabs(serializeTabs(three('c')), '/', 'new');
    expect(restored).toEqual({ state: three('c'), navigateTo: '/c', fresh: false });
  });

  it('keeps a route the page was loaded at on purpose: the active tab follows it', () => {
    const restored = restoreTabs(serializeTabs(three('c')), '/dashboard', 'new');
    expect(restored.navigateTo).toBeNull();
    expect(restored.state.tabs.map((tab) => tab.url)).toEqual(['/a', '/b', '/dashboard']);
    expect(restored.state.activeTabId).toBe('c');
  });

  it('stays when the window already shows the active tab', () => {
    expect(restoreTabs(serializeTabs(three('b')), '/b', 'new').navigateTo).toBeNull();
  });

  it('starts one tab on the current route when nothing can be restored', () => {
    expect(restoreTabs('not json', '/1/2/contracts?x=1', 'new')).toEqual({
      state: { tabs: [{ id: 'new', url: '/1/2/contracts?x=1', title: 'Contracts' }], activeTabId: 'new' },
      navigateTo: null,
      fresh: true
    });
  });
});

describe('tab transitions', () => {
  it('appends a tab, active or in the background', () => {
    expect(withTab(three('a'), tab('d'), true)).toEqual({ tabs: [...three('a').tabs, tab('d')], activeTabId: 'd' });
    expect(withTab(three('a'), tab('d'), false).activeTabId).toBe('a');
  });

  it.each([
    // closed, active before, active after, where the page goes
    ['b', 'b', 'c', '/c'],
    ['c', 'c', 'b', '/b'],
    ['a', 'a', 'b', '/b'],
    ['a', 'c', 'c', null],
    ['c', 'a', 'a', null]
  ])('closing %s while %s is active leaves %s active', (closed, before, after, navigateTo) => {
    const result = withoutTab(three(before), closed);
    expect(result).toEqual({
      kind: 'closed',
      state: { tabs: three(before).tabs.filter((t) => t.id !== closed), activeTabId: after },
      navigateTo
    });
  });

  it('keeps the only tab, and ignores an unknown one', () => {
    expect(withoutTab({ tabs: [tab('a')], activeTabId: 'a' }, 'a')).toEqual({ kind: 'last' });
    expect(withoutTab(three('a'), 'zz')).toEqual({ kind: 'missing' });
  });

  it('switches only to another existing tab', () => {
    expect(switchedTo(three('a'), 'c')).toEqual({ state: three('c'), navigateTo: '/c' });
    expect(switchedTo(three('a'), 'a')).toBeNull();
    expect(switchedTo(three('a'), 'zz')).toBeNull();
  });

  it('updates the active tab with the page, keeping the derived title for "Ostrel"', () => {
    const state = three('b');
    expect(withActiveRoute(state, '/9/budget', 'Budget history')?.tabs[1]).toEqual(tab('b', '/9/budget', 'Budget history'));
    expect(withActiveRoute(state, '/9/budget', 'Ostrel')?.tabs[1]).toEqual(tab('b', '/9/budget', 'Budget'));
    expect(withActiveRoute(state, '/b', 'B')).toBeNull();
    expect(withActiveRoute({ tabs: [], activeTabId: '' }, '/x', 'X')).toBeNull();
  });
});
