// The update check that start-up schedules. The update dialog and its states build on this.

import { loadUpdater } from '$foundation/platform/host-services';
import { isDesktop } from '$foundation/platform/platform';
import type { UpdateFound } from '$foundation/platform/updater';

export const FIRST_CHECK_DELAY_MS = 10_000;

let lastFound: UpdateFound | null = null;

/** The update the latest successful check found, if any. */
export function lastUpdateFound(): UpdateFound | null {
  return lastFound;
}

export async function checkForUpdates(manual = false): Promise<UpdateFound | null> {
  if (!isDesktop()) return null;
  try {
    lastFound = await (await loadUpdater()).check();
    return lastFound;
  } catch (error) {
    console.error('Update check failed:', error);
    if (manual) throw error;
    return null;
  }
}
