// Records the user linked lately, per project, newest first. A convenience only: storage that
// cannot be read counts as an empty list and a failed write is ignored.

import { isReferenceType } from './reference-types';
import { referenceKey, type Reference } from './sources';

export interface RecentItem {
  ref: Reference;
  label: string;
  sublabel: string;
  /** Milliseconds since the epoch. */
  timestamp: number;
}

export const RECENT_LIMIT = 20;

export function recentKey(projectId: string): string {
  return `ostrel-recent-attachments-${projectId}`;
}

function defaultStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

function readItem(value: unknown): RecentItem | null {
  if (!value || typeof value !== 'object') return null;
  const { ref, label, sublabel, timestamp } = value as Record<string, unknown>;
  if (!ref || typeof ref !== 'object') return null;
  const { referenceType, referenceId, fileName, fileSize, contentType } = ref as Record<string, unknown>;
  if (typeof referenceType !== 'string' || !isReferenceType(referenceType)) return null;
  if (typeof referenceId !== 'string' || !referenceId) return null;
  const name = typeof fileName === 'string' ? fileName : typeof label === 'string' ? label : '';
  const reference: Reference = { referenceType, referenceId, fileName: name };
  if (typeof fileSize === 'number' && Number.isFinite(fileSize)) reference.fileSize = fileSize;
  if (typeof contentType === 'string' && contentType) reference.contentType = contentType;
  return {
    ref: reference,
    label: typeof label === 'string' && label ? label : name,
    sublabel: typeof sublabel === 'string' ? sublabel : '',
    timestamp: typeof timestamp === 'number' && Number.isFinite(timestamp) ? timestamp : 0
  };
}

export function readRecent(projectId: string, storage: Storage | undefined = defaultStorage()): RecentItem[] {
  let raw: string | null;
  try {
    raw = storage?.getItem(recentKey(projectId)) ?? null;
  } catch {
    return [];
  }
  if (!raw) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed
    .map(readItem)
    .filter((item): item is RecentItem => item !== null)
    .slice(0, RECENT_LIMIT);
}

/** Puts the item first, dropping an older entry for the same record; returns the new list. */
export function recordRecent(
  projectId: string,
  item: Omit<RecentItem, 'timestamp'>,
  storage: Storage | undefined = defaultStorage(),
  now: () => number = Date.now
): RecentItem[] {
  const key = referenceKey(item.ref);
  const next = [
    { ...item, timestamp: now() },
    ...readRecent(projectId, storage).filter((entry) => referenceKey(entry.ref) !== key)
  ].slice(0, RECENT_LIMIT);
  try {
    storage?.setItem(recentKey(projectId), JSON.stringify(next));
  } catch {
    // Full or forbidden storage only costs the convenience.
  }
  return next;
}
