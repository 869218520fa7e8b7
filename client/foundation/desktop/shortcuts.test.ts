import { describe, expect, it } from 'vitest';
import { MENUS, shortcutFor, type ChromeAction, type KeyPress } from './shortcuts';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods
});
const ctrl = (key: string, mods: Partial<KeyPress> = {}) => press(key, { ctrlKey: true, ...mods });
const cmd = (key: string, mods: Partial<KeyPress> = {}) => press(key, { metaKey: true, ...mods });

describe('shortcutFor', () => {
  it.each<[string, KeyPress, ChromeAction | null]>([
    ['Ctrl+T', ctrl('t'), 'new-tab'],
    ['Cmd+T', cmd('t'), 'new-tab'],
    ['Ctrl+T with Caps Lock', ctrl('T'), 'new-tab'],
    ['Ctrl+W', ctrl('w'), 'close-tab'],
    ['Ctrl+N', ctrl('n'), 'new-window'],
    ['Ctrl+Q', ctrl('q'), 'quit'],
    ['Ctrl+,', ctrl(','), 'settings'],
    ['Ctrl+R', ctrl('r'), 'reload'],
    ['Ctrl+=', ctrl('='), 'zoom-in'],
    ['Ctrl++ (Shift+=)', ctrl('+', { shiftKey: true }), 'zoom-in'],
    ['Cmd+-', cmd('-'), 'zoom-out'],
    ['Ctrl+0', ctrl('0'), 'zoom-reset'],
    ['F11', press('F11'), 'toggle-fullscreen'],
    ['Ctrl+F11', ctrl('F11'), 'toggle-fullscreen'],
    ['T alone', press('t'), null],
    ['Ctrl+Shift+T', ctrl('T', { shiftKey: true }), null],
    ['AltGr+Q (Ctrl+Alt)', ctrl('q', { altKey: true }), null],
    ['Ctrl+K, the search', ctrl('k'), null],
    ['Ctrl+C, the web view copies', ctrl('c'), null],
    ['Ctrl+Z, the web view undoes', ctrl('z'), null],
    ['Ctrl alone', ctrl('Control'), null],
    ['Ctrl+constructor', ctrl('constructor'), null]
  ])('%s', (_, keys, action) => {
    expect(shortcutFor(keys)).toBe(action);
  });
});

describe('MENUS', () => {
  it('has the four menus with their items in order', () => {
    expect(MENUS.map((menu) => [menu.label, menu.items.map((item) => ('separator' in item ? '-' : item.label))])).toEqual([
      ['File', ['New Window', '-', 'Settings', '-', 'Quit']],
      ['Edit', ['Undo', 'Redo', '-', 'Cut', 'Copy', 'Paste', '-', 'Select All']],
      ['View', ['Reload', '-', 'Zoom In', 'Zoom Out', 'Reset Zoom', '-', 'Toggle Fullscreen']],
      ['Help', ['Check for Updates...', '-', 'Keyboard Shortcuts', '-', 'Documentation', 'Report a Bug', '-', 'About Ostrel']]
    ]);
  });

  // The text beside an item must be the key that does the same thing.
  it('shows for each item a shortcut that the keyboard table maps to the same command', () => {
    const keyboardActions = new Set<ChromeAction>([
      'new-window',
      'settings',
      'quit',
      'reload',
      'zoom-in',
      'zoom-out',
      'zoom-reset',
      'toggle-fullscreen'
    ]);
    for (const menu of MENUS) {
      for (const item of menu.items) {
        if ('separator' in item || !item.shortcut || !keyboardActions.has(item.action)) continue;
        const parts = item.shortcut.split('+');
        const key = parts.at(-1) ?? '';
        const keys = press(key.length === 1 ? key.toLowerCase() : key, {
          ctrlKey: parts.includes('Ctrl'),
          shiftKey: parts.includes('Shift')
        });
        expect(shortcutFor(keys), item.label).toBe(item.action);
      }
    }
  });
});
