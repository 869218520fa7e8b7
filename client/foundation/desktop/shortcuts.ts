// The title bar's commands, the menus that offer them and the keys that reach them.

export type ChromeAction =
  | 'new-tab'
  | 'close-tab'
  | 'new-window'
  | 'quit'
  | 'settings'
  | 'reload'
  | 'zoom-in'
  | 'zoom-out'
  | 'zoom-reset'
  | 'toggle-fullscreen'
  | 'undo'
  | 'redo'
  | 'cut'
  | 'copy'
  | 'paste'
  | 'select-all'
  | 'check-updates'
  | 'keyboard-shortcuts'
  | 'documentation'
  | 'report-bug'
  | 'about';

export type MenuEntry = { separator: true } | { label: string; action: ChromeAction; shortcut?: string };

export interface ChromeMenu {
  label: string;
  items: readonly MenuEntry[];
}

const separator = { separator: true } as const;

// The shortcut texts read "Ctrl" on every system; the keys accept Command as well.
export const MENUS: readonly ChromeMenu[] = [
  {
    label: 'File',
    items: [
      { label: 'New Window', action: 'new-window', shortcut: 'Ctrl+N' },
      separator,
      { label: 'Settings', action: 'settings', shortcut: 'Ctrl+,' },
      separator,
      { label: 'Quit', action: 'quit', shortcut: 'Ctrl+Q' }
    ]
  },
  {
    label: 'Edit',
    items: [
      { label: 'Undo', action: 'undo', shortcut: 'Ctrl+Z' },
      { label: 'Redo', action: 'redo', shortcut: 'Ctrl+Shift+Z' },
      separator,
      { label: 'Cut', action: 'cut', shortcut: 'Ctrl+X' },
      { label: 'Copy', action: 'copy', shortcut: 'Ctrl+C' },
      { label: 'Paste', action: 'paste', shortcut: 'Ctrl+V' },
      separator,
      { label: 'Select All', action: 'select-all', shortcut: 'Ctrl+A' }
    ]
  },
  {
    label: 'View',
    items: [
      { label: 'Reload', action: 'reload', shortcut: 'Ctrl+R' },
      separator,
      { label: 'Zoom In', action: 'zoom-in', shortcut: 'Ctrl+=' },
      { label: 'Zoom Out', action: 'zoom-out', shortcut: 'Ctrl+-' },
      { label: 'Reset Zoom', action: 'zoom-reset', shortcut: 'Ctrl+0' },
      separator,
      { label: 'Toggle Fullscreen', action: 'toggle-fullscreen', shortcut: 'F11' }
    ]
  },
  {
    label: 'Help',
    items: [
      { label: 'Check for Updates...', action: 'check-updates' },
      separator,
      { label: 'Keyboard Shortcuts', action: 'keyboard-shortcuts', shortcut: 'Ctrl+K' },
      separator,
      { label: 'Documentation', action: 'documentation' },
      { label: 'Report a Bug', action: 'report-bug' },
      separator,
      { label: 'About Ostrel', action: 'about' }
    ]
  }
];

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

// Ctrl (or Command) with one of these keys, and no Shift: Ctrl+Shift+T and the like stay the page's.
const WITH_CTRL: Readonly<Record<string, ChromeAction>> = {
  t: 'new-tab',
  w: 'close-tab',
  n: 'new-window',
  q: 'quit',
  ',': 'settings',
  r: 'reload',
  '-': 'zoom-out',
  '0': 'zoom-reset'
};

/** The command a key press stands for, or null when the page keeps the key. */
export function shortcutFor(press: KeyPress): ChromeAction | null {
  if (press.key === 'F11') return 'toggle-fullscreen';
  // AltGr reports Ctrl and Alt together; the characters it types are not shortcuts.
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return null;
  // `+` needs Shift on most layouts, so Shift is allowed for zooming in.
  if (press.key === '=' || press.key === '+') return 'zoom-in';
  if (press.shiftKey) return null;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  return Object.hasOwn(WITH_CTRL, key) ? WITH_CTRL[key] : null;
}
