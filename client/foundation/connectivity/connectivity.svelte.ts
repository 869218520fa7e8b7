// Whether the device is online. Only changes are announced: the first reading after start shows
// nothing, then going offline or coming back shows a toast and, on the desktop while the window
// is in the background, a native notification.

import { showError, showSuccess } from '$foundation/api/messages';
import { loadNetworkStatus, type NetworkReading } from '$foundation/platform/mobile';
import { notifyIfBackground } from '$foundation/platform/notify';
import { isMobile } from '$foundation/platform/platform';

export interface ConnectivityDeps {
  offline(): void;
  online(): void;
}

export const announceChange: ConnectivityDeps = {
  offline() {
    showError("You're offline", { description: 'Some features may be unavailable' });
    void notifyIfBackground('Network Lost', "You're offline — some features may be unavailable");
  },
  online() {
    showSuccess("You're back online");
    void notifyIfBackground('Network Restored', "You're back online");
  }
};

export class Connectivity {
  isOnline = $state(true);
  connectionType = $state('unknown');
  initialized = $state(false);
  #announce: ConnectivityDeps;

  constructor(announce: ConnectivityDeps = announceChange) {
    this.#announce = announce;
  }

  /** Records a reading; announces it when it changes an earlier one. */
  update(online: boolean, connectionType: string = online ? 'unknown' : 'none'): void {
    const changed = this.initialized && online !== this.isOnline;
    this.isOnline = online;
    this.connectionType = connectionType;
    this.initialized = true;
    if (!changed) return;
    if (online) this.#announce.online();
    else this.#announce.offline();
  }

  /** Follows the browser's online flag and its events; returns the stop function. */
  followBrowser(target: Window = window): () => void {
    this.update(target.navigator.onLine);
    const online = () => this.update(true);
    const offline = () => this.update(false);
    target.addEventListener('online', online);
    target.addEventListener('offline', offline);
    return () => {
      target.removeEventListener('online', online);
      target.removeEventListener('offline', offline);
    };
  }

  /** The mobile shell's network facility when it loads, else the browser's events. */
  async start(target: Window = window): Promise<() => void> {
    if (isMobile()) {
      try {
        const network = await loadNetworkStatus();
        if (network) {
          const apply = (reading: NetworkReading) => this.update(reading.connected, reading.connectionType);
          apply(await network.current());
          return network.onChange(apply);
        }
      } catch (error) {
        console.error('[connectivity] Network status unavailable:', error);
      }
    }
    return this.followBrowser(target);
  }
}

export const connectivity = new Connectivity();
