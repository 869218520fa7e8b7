// What the update dialog shows for each status, and which status changes open it.

import type { UpdateStatus } from './updates';

/**
 * The dialog opens for an update found (by either check), and for the checking and up-to-date
 * steps of a check the user asked for. Downloading, ready and error keep it as it is, so a
 * download finishing while the dialog is closed shows nothing until the next opening status.
 */
export function opensDialog(status: UpdateStatus, manual: boolean): boolean {
  return status.status === 'available' || (manual && (status.status === 'checking' || status.status === 'up_to_date'));
}

/** Whole percent of the download; 0 while the size is unknown. */
export function downloadPercent(status: UpdateStatus): number {
  if (status.status !== 'downloading' || status.total <= 0) return 0;
  return Math.min(100, Math.round((status.progress / status.total) * 100));
}

const TITLES: Record<UpdateStatus['status'], string> = {
  idle: '',
  checking: 'Checking for Updates',
  up_to_date: "You're Up to Date",
  available: 'Update Available',
  downloading: 'Downloading Update...',
  ready: 'Update Ready',
  error: 'Update Error'
};

export function dialogTitle(status: UpdateStatus): string {
  return TITLES[status.status];
}

export const CHECKING_TEXT = 'Checking for updates...';
export const WAIT_TEXT = 'Please wait...';
export const AVAILABLE_TEXT = 'A new version of Ostrel is available:';
export const READY_TEXT = 'The update has been downloaded and is ready to install. Ostrel will restart to apply the update.';

export function upToDateText(currentVersion: string): string {
  return `Ostrel v${currentVersion} is the latest version.`;
}

export function downloadingText(percent: number): string {
  return `Downloading update... ${percent}%`;
}
