// What each title-bar command does, whether it came from a menu or from the keyboard. The effects
// are handed in, so the rules (window labels and options, quitting, zoom, full screen) are tested
// without a host.

import type { WindowOptions } from '$foundation/platform/webview';
import type { ChromeAction } from './shortcuts';

export const NEW_WINDOW_ROUTE = '/';
export const SETTINGS_ROUTE = '/settings';

export function newWindowOptions(label: string): WindowOptions {
  return {
    label,
    url: NEW_WINDOW_ROUTE,
    title: 'Ostrel',
    width: 1200,
    height: 800,
    minWidth: 800,
    minHeight: 600,
    center: true,
    decorations: false,
    shadow: true
  };
}

/** Windows from the File menu count up per window; `time` keeps labels of different windows apart. */
export const menuWindowLabel = (count: number, time: number): string => `window-${count}-${time}`;
export const keyboardWindowLabel = (time: number): string => `window-${time}`;

export type EditCommand = 'undo' | 'redo' | 'cut' | 'copy' | 'selectAll';

const EDIT_COMMANDS: Partial<Record<ChromeAction, EditCommand>> = {
  undo: 'undo',
  redo: 'redo',
  cut: 'cut',
  copy: 'copy',
  'select-all': 'selectAll'
};

/** Actions that act on the page's focused element, so the menu must hand the focus back first. */
export function actsOnFocusedElement(action: ChromeAction): boolean {
  return action === 'paste' || action in EDIT_COMMANDS;
}

export interface ChromeEffects {
  tabs: { createTab(): unknown; closeTab(id: string): void; readonly activeTabId: string };
  zoom: { zoomIn(): void; zoomOut(): void; reset(): void };
  navigate(route: string): Promise<void>;
  reload(): void;
  now(): number;
  openWindow(options: WindowOptions): Promise<void>;
  exit(code: number): Promise<void>;
  isFullscreen(): Promise<boolean>;
  setFullscreen(value: boolean): Promise<void>;
  edit(command: EditCommand): void;
  paste(): Promise<void>;
  checkForUpdates(): Promise<unknown>;
  /** Sends the page the key press that opens the application search. */
  openSearch(): void;
  openExternal(url: string): Promise<void>;
  appName(): Promise<string>;
  appVersion(): Promise<string>;
  info(text: string): void;
  websiteUrl: string;
  supportEmail: string;
}

export type ActionSource = 'menu' | 'keyboard';

function logged(what: string): (error: unknown) => void {
  return (error) => console.error(`[titlebar] ${what}:`, error);
}

export class ChromeActions {
  #windowsOpened = 0;
  readonly #effects: ChromeEffects;

  constructor(effects: ChromeEffects) {
    this.#effects = effects;
  }

  /** Runs one command; failures are logged, never thrown at the menu or key handler. */
  async run(action: ChromeAction, source: ActionSource = 'menu'): Promise<void> {
    const effects = this.#effects;
    const edit = EDIT_COMMANDS[action];
    if (edit) {
      effects.edit(edit);
      return;
    }
    switch (action) {
      case 'new-tab':
        effects.tabs.createTab();
        return;
      case 'close-tab':
        effects.tabs.closeTab(effects.tabs.activeTabId);
        return;
      case 'new-window':
        return this.#openWindow(source);
      case 'quit':
        // There is no second way out: destroying the window is not a command pages may use.
        return effects.exit(0).catch(logged('Quit failed'));
      case 'settings':
        return effects.navigate(SETTINGS_ROUTE).catch(logged('Settings'));
      case 'reload':
        effects.reload();
        return;
      case 'zoom-in':
        effects.zoom.zoomIn();
        return;
      case 'zoom-out':
        effects.zoom.zoomOut();
        return;
      case 'zoom-reset':
        effects.zoom.reset();
        return;
      case 'toggle-fullscreen':
        return effects
          .isFullscreen()
          .then((fullscreen) => effects.setFullscreen(!fullscreen))
          .catch(() => {});
      case 'paste':
        return effects.paste().catch(() => {});
      case 'check-updates':
        return effects.checkForUpdates().then(
          () => {},
          () => {}
        );
      case 'keyboard-shortcuts':
        effects.openSearch();
        return;
      case 'documentation':
        return effects.openExternal(effects.websiteUrl).catch(logged('Documentation'));
      case 'report-bug':
        return effects.openExternal(`mailto:${effects.supportEmail}`).catch(logged('Report a bug'));
      case 'about':
        return Promise.all([effects.appName(), effects.appVersion()])
          .then(([name, version]) => effects.info(`${name} v${version}`))
          .catch(logged('About'));
    }
  }

  async #openWindow(source: ActionSource): Promise<void> {
    const time = this.#effects.now();
    const label = source === 'menu' ? menuWindowLabel((this.#windowsOpened += 1), time) : keyboardWindowLabel(time);
    await this.#effects.openWindow(newWindowOptions(label)).catch(logged('New window'));
  }
}
