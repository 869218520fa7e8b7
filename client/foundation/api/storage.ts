// Files in the service's object storage, named by storage keys that may contain `/`.

import { resolveUrl } from '$foundation/platform/origin';
import { apiFetch } from './fetch';
import { sanitizeFileName } from './file-name';
import { randomId } from './ids';

/** What an upload returns; `documentId` when the upload named a project. */
export interface StoredFile {
  key: string;
  name: string;
  size: number;
  type: string;
  documentId?: string;
}

export interface ProjectScope {
  projectId: string;
  organisationId: string;
}

const FALLBACK_TYPE = 'application/octet-stream';

/** A fresh key for a file: the prefix, a random identifier and the file's extension. */
export function storageKey(fileName: string, prefix = ''): string {
  const dot = fileName.lastIndexOf('.');
  const extension = dot < 0 ? '' : fileName.slice(dot + 1);
  return extension ? `${prefix}${randomId()}.${extension}` : `${prefix}${randomId()}`;
}

export function storageUploadPath(key: string, contentType: string, scope?: ProjectScope): string {
  const query = new URLSearchParams({ key, contentType: contentType || FALLBACK_TYPE });
  if (scope) {
    query.set('projectId', scope.projectId);
    query.set('organisationId', scope.organisationId);
  }
  return `/api/files/storage?${query}`;
}

/**
 * Where a stored file is read. The key is one path segment, so its `/` travel as `%2F`;
 * `preview` for showing it in the page, `download` for saving it.
 */
export function storageFileUrl(key: string, mode: 'preview' | 'download'): string {
  return resolveUrl(`/api/files/storage/${encodeURIComponent(key)}?${mode}=true`);
}

export function fileForm(file: Blob, fileName?: string): FormData {
  const form = new FormData();
  if (fileName === undefined) form.append('file', file);
  else form.append('file', file, fileName);
  return form;
}

export async function uploadToStorage(file: File, prefix = ''): Promise<StoredFile> {
  const key = storageKey(file.name, prefix);
  const response = await apiFetch(storageUploadPath(key, file.type), { method: 'POST', body: fileForm(file) });
  if (!response.ok) throw new Error(`Upload failed: ${response.status}`);
  return (await response.json()) as StoredFile;
}

export async function uploadMailImage(file: File, projectId: string, organisationId: string): Promise<unknown> {
  const query = new URLSearchParams({ projectId, organisationId });
  const response = await apiFetch(`/api/mail/images?${query}`, { method: 'POST', body: fileForm(file) });
  if (!response.ok) throw new Error(`Upload failed: ${response.status}`);
  return response.json();
}

export async function deleteFromStorage(key: string): Promise<void> {
  const response = await apiFetch(`/api/files/storage?${new URLSearchParams({ key })}`, { method: 'DELETE' });
  if (!response.ok) throw new Error(`Delete failed: ${response.status}`);
}

/** The key of a file attached to a record: `{area}/{recordId}/{random}-{sanitized name}`. */
export function recordFileKey(area: string, recordId: string, fileName: string): string {
  return `${area}/${recordId}/${randomId()}-${sanitizeFileName(fileName)}`;
}
