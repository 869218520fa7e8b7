// The stored-file check page (/dev/storage): upload one file, show it, save it again. It drives
// the same storage helpers the features use, so the end-to-end tests exercise the real path.

import { isDesktop } from '$foundation/platform/platform';
import { downloadFile } from './download';
import { apiFetch } from './fetch';
import { errorText, showError, showSuccess, thrownText } from './messages';
import { storageFileUrl, uploadToStorage, type StoredFile } from './storage';

export const UPLOAD_PREFIX = 'uploads/';

export function isImage(file: Pick<StoredFile, 'type'>): boolean {
  return file.type.toLowerCase().startsWith('image/');
}

/** "12 B", "3.4 KB", "5.0 MB". */
export function formatBytes(size: number): string {
  if (size < 1024) return `${size} B`;
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} KB`;
  return `${(size / (1024 * 1024)).toFixed(1)} MB`;
}

/** The signed-in user's e-mail, or null when the service knows no session for this page. */
export async function signedInEmail(fetcher: typeof apiFetch = apiFetch): Promise<string | null> {
  const response = await fetcher('/api/health/session', { headers: { Accept: 'application/json' } });
  if (!response.ok) return null;
  const body = (await response.json()) as { user?: { email?: unknown } };
  return typeof body.user?.email === 'string' ? body.user.email : null;
}

/** Uploads the file under `uploads/`; the toasts say how it went. Null when it failed. */
export async function uploadChosenFile(file: File, upload = uploadToStorage): Promise<StoredFile | null> {
  try {
    const stored = await upload(file, UPLOAD_PREFIX);
    showSuccess(`Uploaded ${file.name}`);
    return stored;
  } catch (error) {
    showError(`Failed to upload ${file.name}: ${thrownText(error, 'Upload failed')}`);
    return null;
  }
}

export interface PreviewSource {
  src: string;
  /** Frees what the source holds (a local object URL on the desktop). */
  release(): void;
}

/**
 * Where the page shows an image from. The browser loads it itself with the session cookie; the
 * desktop web view has no cookie for the service, so the host fetches it and the page shows a
 * local copy.
 */
export async function previewSource(key: string, fetcher: typeof apiFetch = apiFetch): Promise<PreviewSource> {
  const url = storageFileUrl(key, 'preview');
  if (!isDesktop()) return { src: url, release: () => {} };
  const response = await fetcher(url);
  if (!response.ok) {
    let body: unknown;
    try {
      body = await response.json();
    } catch {
      body = undefined;
    }
    throw new Error(errorText(body, `Preview failed: ${response.status}`));
  }
  const local = URL.createObjectURL(await response.blob());
  return { src: local, release: () => URL.revokeObjectURL(local) };
}

export async function downloadStoredFile(file: StoredFile, download = downloadFile): Promise<void> {
  try {
    await download(storageFileUrl(file.key, 'download'), file.name);
  } catch (error) {
    showError(thrownText(error, 'Download failed'));
  }
}

/**
 * Signs in with an e-mail address and password until the sign-in pages exist; null on success,
 * else the text to show.
 */
export async function signInForChecks(
  email: string,
  password: string,
  fetcher: typeof apiFetch = apiFetch
): Promise<string | null> {
  try {
    const response = await fetcher('/api/auth/login', {
      method: 'POST',
      body: JSON.stringify({ email: email.trim().toLowerCase(), password, returnTo: '/dev/storage' })
    });
    const body: unknown = await response.json().catch(() => null);
    if (response.ok && (body as { success?: unknown } | null)?.success === true) return null;
    return errorText(body, 'Sign-in failed', 'error');
  } catch {
    return 'Network error. Please try again.';
  }
}
