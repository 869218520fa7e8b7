// Sending one multipart upload. The browser build reports progress through a progress-reporting
// request; the native builds go through the request helper, whose channel reports none.

import { resolveUrl } from '$foundation/platform/origin';
import { isNative } from '$foundation/platform/platform';
import { apiFetch } from './fetch';
import type { StoredFile } from './storage';
import { parseResponseUploadError, parseXhrUploadError } from './upload-errors';

/** Progress in percent, or -1 while it cannot be known. */
export type ProgressHandler = (progress: number) => void;

export type UploadSender = (path: string, form: FormData, onProgress: ProgressHandler) => Promise<StoredFile>;

function sendWithProgress(url: string, form: FormData, onProgress: ProgressHandler): Promise<StoredFile> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('POST', url);
    request.withCredentials = true;
    request.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress(Math.round((event.loaded / event.total) * 100));
    };
    request.onload = () => {
      if (request.status < 200 || request.status >= 300) {
        reject(new Error(parseXhrUploadError(request)));
        return;
      }
      try {
        resolve(JSON.parse(request.responseText) as StoredFile);
      } catch {
        reject(new Error('Failed to parse response'));
      }
    };
    request.onerror = () => reject(new Error('Network error'));
    request.send(form);
  });
}

export const sendUpload: UploadSender = async (path, form, onProgress) => {
  if (!isNative()) return sendWithProgress(resolveUrl(path), form, onProgress);
  onProgress(-1);
  const response = await apiFetch(path, { method: 'POST', body: form });
  if (!response.ok) throw new Error(await parseResponseUploadError(response));
  return (await response.json()) as StoredFile;
};
