// The desktop update flow: the check (ten seconds after start, and from the Help menu), the
// download and install of the update found, and the relaunch into it. One shared status tells the
// update dialog what to show; on the other builds every operation does nothing.

import { thrownText } from '$foundation/api/messages';
import { getAppVersion, loadUpdater, relaunchApp as relaunchHost } from '$foundation/platform/host-services';
import { isDesktop } from '$foundation/platform/platform';
import type { DownloadEvent, UpdateFound } from '$foundation/platform/updater';

export const FIRST_CHECK_DELAY_MS = 10_000;

export type UpdateStatus =
  | { status: 'idle' }
  | { status: 'checking' }
  | { status: 'available'; version: string; body: string; currentVersion: string }
  | { status: 'up_to_date'; currentVersion: string }
  | { status: 'downloading'; progress: number; total: number }
  | { status: 'ready' }
  | { status: 'error'; message: string };

/** What caused a change: `manual` when a check the user asked for made it. */
export interface StatusChange {
  manual: boolean;
}

type Listener = (status: UpdateStatus, change: StatusChange) => void;

let current: UpdateStatus = { status: 'idle' };
let lastFound: UpdateFound | null = null;
let installing = false;
const listeners = new Set<Listener>();

function setStatus(next: UpdateStatus, manual = false): void {
  // Replaced as a whole, and every listener hears the same value.
  current = next;
  for (const listener of [...listeners]) listener(next, { manual });
}

export function getUpdateStatus(): UpdateStatus {
  return current;
}

/** Every later change, with what caused it. Returns the way to stop listening. */
export function onUpdateStatusChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** A Svelte store of the status: the current value at once, then every change. */
export const updateStatus = {
  subscribe(run: (status: UpdateStatus) => void): () => void {
    run(current);
    return onUpdateStatusChange((status) => run(status));
  }
};

/** The update the latest successful check found, if any. */
export function lastUpdateFound(): UpdateFound | null {
  return lastFound;
}

/** Whether a download and install is running. */
export function isInstalling(): boolean {
  return installing;
}

/**
 * Asks the host whether a newer version exists. `manual` is the Help menu's check: it reports
 * "up to date" and failures; the automatic check falls back to `idle` quietly.
 */
export async function checkForUpdates(manual = false): Promise<UpdateFound | null> {
  if (!isDesktop()) return null;
  // The update being installed stays the remembered one until its install has ended.
  if (installing) return lastFound;
  setStatus({ status: 'checking' }, manual);
  try {
    const found = await (await loadUpdater()).check();
    lastFound = found;
    if (found) {
      setStatus({ status: 'available', version: found.version, body: found.body ?? '', currentVersion: found.currentVersion }, manual);
    } else if (manual) {
      setStatus({ status: 'up_to_date', currentVersion: await getAppVersion() }, manual);
    } else {
      setStatus({ status: 'idle' });
    }
    return found;
  } catch (error) {
    console.error('Update check failed:', error);
    setStatus(manual ? { status: 'error', message: thrownText(error, 'Update check failed') } : { status: 'idle' }, manual);
    return null;
  }
}

/** Downloads and installs the remembered update, reporting progress through the status. */
export async function installUpdate(): Promise<void> {
  if (!isDesktop() || installing) return;
  const update = lastFound;
  if (!update) {
    setStatus({ status: 'idle' });
    return;
  }
  installing = true;
  let progress = 0;
  let total = 0;
  const onEvent = (event: DownloadEvent) => {
    switch (event.event) {
      case 'Started':
        total = event.data.contentLength ?? 0;
        progress = 0;
        console.info(`[updates] Downloading version ${update.version}: ${total || 'unknown'} bytes`);
        setStatus({ status: 'downloading', progress, total });
        break;
      case 'Progress':
        progress += event.data.chunkLength;
        setStatus({ status: 'downloading', progress, total });
        break;
      case 'Finished':
        console.info(`[updates] Downloaded version ${update.version}: ${progress} bytes`);
        setStatus({ status: 'ready' });
        break;
    }
  };
  try {
    await (await loadUpdater()).downloadAndInstall(update.rid, onEvent);
    setStatus({ status: 'ready' });
  } catch (error) {
    console.error('Update download failed:', error);
    setStatus({ status: 'error', message: thrownText(error, 'Download failed') });
  } finally {
    installing = false;
  }
}

/**
 * The error state's Retry: installs the remembered update again, or, when the failure was the
 * check itself and nothing is remembered, checks again.
 */
export async function retryUpdate(): Promise<void> {
  if (lastFound) await installUpdate();
  else await checkForUpdates(true);
}

/** Restarts the application into the installed update. A failure is only logged. */
export async function relaunchApp(): Promise<void> {
  if (!isDesktop()) return;
  try {
    await relaunchHost();
  } catch (error) {
    console.error('Relaunch failed:', error);
  }
}
