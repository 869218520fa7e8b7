// Saving a file for the user. The desktop web view cannot send the session with a plain link
// (the session lives in the host's cookie jar), so it fetches the file and saves a local copy.

import { isDesktop } from '$foundation/platform/platform';
import { resolveUrl } from '$foundation/platform/origin';
import { apiFetch } from './fetch';

// WebKit resolves a blob link after the click returns; revoking at once could cancel the save.
const REVOKE_AFTER_MS = 30_000;

function clickDownloadLink(href: string, fileName: string): void {
  const link = document.createElement('a');
  link.href = href;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
  }
}

// Hands a file that is already in memory (an export made in the page, or a fetched copy) to the user.
export function saveBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  try {
    clickDownloadLink(url, fileName);
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
  }
}

export async function downloadFile(path: string, fileName: string): Promise<void> {
  if (!isDesktop()) {
    clickDownloadLink(resolveUrl(path), fileName);
    return;
  }
  const response = await apiFetch(path);
  if (!response.ok) throw new Error(`Download failed: ${response.status}`);
  saveBlob(await response.blob(), fileName);
}
