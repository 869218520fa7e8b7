import { describe, expect, it, vi } from 'vitest';
import { ChromeActions, newWindowOptions, type ChromeEffects } from './actions';
import { WindowZoom } from './zoom';

function effects(overrides: Partial<ChromeEffects> = {}) {
  const applied: number[] = [];
  const all: ChromeEffects = {
    tabs: { createTab: vi.fn(), closeTab: vi.fn(), activeTabId: 'active' },
    zoom: new WindowZoom(async (level) => void applied.push(level)),
    navigate: vi.fn(async () => {}),
    reload: vi.fn(),
    now: () => 1700000000000,
    openWindow: vi.fn(async () => {}),
    exit: vi.fn(async () => {}),
    isFullscreen: vi.fn(async () => false),
    setFullscreen: vi.fn(async () => {}),
    edit: vi.fn(),
    paste: vi.fn(async () => {}),
    checkForUpdates: vi.fn(async () => null),
    openSearch: vi.fn(),
    openExternal: vi.fn(async () => {}),
    appName: async () => 'Ostrel',
    appVersion: async () => '0.2.12',
    info: vi.fn(),
    websiteUrl: 'https://example.test/docs',
    supportEmail: 'help@example.test',
    ...overrides
  };
  return { all, applied, actions: new ChromeActions(all) };
}

describe('ChromeActions', () => {
  it('labels menu windows with a counter and keyboard windows with the time only', async () => {
    const { all, actions } = effects();
    await actions.run('new-window', 'menu');
    await actions.run('new-window', 'keyboard');
    await actions.run('new-window', 'menu');
    expect(vi.mocked(all.openWindow).mock.calls.map(([options]) => options.label)).toEqual([
      'window-1-1700000000000',
      'window-1700000000000',
      'window-2-1700000000000'
    ]);
    expect(newWindowOptions('window-1')).toEqual({
      label: 'window-1',
      url: '/',
      title: 'Ostrel',
      width: 1200,
      height: 800,
      minWidth: 800,
      minHeight: 600,
      center: true,
      decorations: false,
      shadow: true
    });
  });

  it('zooms one level for the menu and the keyboard together', async () => {
    const { actions, applied } = effects();
    await actions.run('zoom-in', 'keyboard');
    await actions.run('zoom-in', 'keyboard');
    await actions.run('zoom-in', 'menu');
    expect(applied).toEqual([1.1, 1.2, 1.3]);
    await actions.run('zoom-reset', 'menu');
    await actions.run('zoom-out', 'keyboard');
    expect(applied.slice(3)).toEqual([1, 0.9]);
  });

  it('quits with code 0, and leaves the application running when the host refuses', async () => {
    const { all, actions } = effects({ exit: vi.fn(async () => Promise.reject('refused')) });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(actions.run('quit', 'keyboard')).resolves.toBeUndefined();
    expect(all.exit).toHaveBeenCalledWith(0);
    expect(error).toHaveBeenCalledOnce();
    error.mockRestore();
  });

  it('sets full screen to the opposite of what the window reports, quietly on failure', async () => {
    const { all, actions } = effects({ isFullscreen: vi.fn(async () => true) });
    await actions.run('toggle-fullscreen', 'keyboard');
    expect(all.setFullscreen).toHaveBeenCalledWith(false);
    vi.mocked(all.isFullscreen).mockRejectedValueOnce('no window');
    await expect(actions.run('toggle-fullscreen', 'menu')).resolves.toBeUndefined();
    expect(all.setFullscreen).toHaveBeenCalledOnce();
  });

  it('runs the tab, page and help commands', async () => {
    const { all, actions } = effects();
    await actions.run('new-tab', 'keyboard');
    await actions.run('close-tab', 'keyboard');
    await actions.run('settings', 'menu');
    await actions.run('copy', 'menu');
    await actions.run('select-all', 'menu');
    await actions.run('keyboard-shortcuts', 'menu');
    await actions.run('documentation', 'menu');
    await actions.run('report-bug', 'menu');
    await actions.run('about', 'menu');
    expect(all.tabs.createTab).toHaveBeenCalledWith();
    expect(all.tabs.closeTab).toHaveBeenCalledWith('active');
    expect(all.navigate).toHaveBeenCalledWith('/settings');
    expect(vi.mocked(all.edit).mock.calls).toEqual([['copy'], ['selectAll']]);
    expect(all.openSearch).toHaveBeenCalledOnce();
    expect(vi.mocked(all.openExternal).mock.calls).toEqual([['https://example.test/docs'], ['mailto:help@example.test']]);
    expect(all.info).toHaveBeenCalledWith('Ostrel v0.2.12');
  });

  it('swallows a failed paste and a failed manual update check', async () => {
    const { actions } = effects({
      paste: vi.fn(async () => Promise.reject(new Error('clipboard denied'))),
      checkForUpdates: vi.fn(async () => Promise.reject(new Error('offline')))
    });
    await expect(actions.run('paste', 'menu')).resolves.toBeUndefined();
    await expect(actions.run('check-updates', 'menu')).resolves.toBeUndefined();
  });
});
