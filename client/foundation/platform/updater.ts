import { Channel } from './channel';
import { invoke } from './invoke';

/** What the host reports when a newer version exists. */
export interface UpdateFound {
  rid: number;
  currentVersion: string;
  version: string;
  /** The publication time (RFC 3339), when the release names one. */
  date?: string | null;
  /** The release notes, when there are any. */
  body?: string | null;
  rawJson: Record<string, unknown>;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export function check(): Promise<UpdateFound | null> {
  return invoke<UpdateFound | null>('plugin:updater|check', {});
}

export async function downloadAndInstall(rid: number, onEvent: (event: DownloadEvent) => void = () => {}): Promise<void> {
  await invoke('plugin:updater|download_and_install', { rid, onEvent: new Channel<DownloadEvent>(onEvent) });
}

export async function download(rid: number, onEvent: (event: DownloadEvent) => void = () => {}): Promise<void> {
  await invoke('plugin:updater|download', { rid, onEvent: new Channel<DownloadEvent>(onEvent) });
}

export async function install(rid: number): Promise<void> {
  await invoke('plugin:updater|install', { rid });
}
