// Where an attached file is read from: the object storage by key, mail attachments from their
// own path, and a file that has no key from its URL.

import type { Attachment } from './api';

export type FileMode = 'preview' | 'download';

const MAIL_PREFIX = 'mail-attachments/';

function keyOf(attachment: Pick<Attachment, 'fileKey' | 'storageKey'>): string {
  const key = attachment.fileKey || attachment.storageKey;
  return typeof key === 'string' ? key.trim() : '';
}

// A URL from a record is fetched with the session: only web addresses and this client's own
// paths, never a scheme that could run script or read local files.
function safeUrl(url: unknown): string | null {
  if (typeof url !== 'string') return null;
  const value = url.trim();
  if (/^https?:\/\//i.test(value)) return value;
  if (value.startsWith('/') && !value.startsWith('//')) return value;
  return null;
}

/** The path (or URL) of an attached file, null when it has none. Keys travel as one segment. */
export function fileAddress(attachment: Pick<Attachment, 'fileKey' | 'storageKey' | 'url'>, mode: FileMode): string | null {
  const key = keyOf(attachment);
  if (key.startsWith(MAIL_PREFIX)) {
    const rest = key.slice(MAIL_PREFIX.length);
    return rest ? `/api/files/mail-attachments/${encodeURIComponent(rest)}?${mode}=true` : null;
  }
  if (key) return `/api/files/storage/${encodeURIComponent(key)}?${mode}=true`;
  return safeUrl(attachment.url);
}

/** True when the attachment is a file that can be read at all. */
export function hasFile(attachment: Pick<Attachment, 'fileKey' | 'storageKey' | 'url'>): boolean {
  return fileAddress(attachment, 'download') !== null;
}
