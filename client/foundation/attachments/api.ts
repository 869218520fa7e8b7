// The service calls of attachments and references, all through the one request helper. Each
// returns the status and the parsed body; the components decide what the user reads.

import { apiFetch } from '$foundation/api/fetch';
import { callService as call } from '$foundation/api/reply';

export { succeeded, type Reply } from '$foundation/api/reply';

export interface ReferencePair {
  referenceType: string;
  referenceId: string;
}

/** A reference as the service resolves it; `missing` when it is not a record the caller may see here. */
export interface ResolvedReference extends ReferencePair {
  modulePath: string | null;
  displayNumber: string | null;
  displayName: string | null;
  status: string | null;
  fileSize?: number | null;
  contentType?: string | null;
  missing?: boolean;
}

export interface Attachment {
  id: string;
  /** A reference type, or `file` for an uploaded file. */
  referenceType: string;
  referenceId: string | null;
  fileKey?: string | null;
  storageKey?: string | null;
  url?: string | null;
  fileName: string;
  fileSize?: number | null;
  contentType?: string | null;
  sortOrder?: number;
  carryForward?: boolean;
  createdAt?: string;
}

/** The most references one resolve call may carry. */
export const RESOLVE_BATCH = 200;

const segment = encodeURIComponent;
const projectBase = (organisationId: string, projectId: string) => `/api/project/${segment(organisationId)}/${segment(projectId)}`;
const recordBase = (organisationId: string, projectId: string, recordId: string) =>
  `${projectBase(organisationId, projectId)}/records/${segment(recordId)}`;

const JSON_ACCEPT = { Accept: 'application/json' };

export function resolveReferences(organisationId: string, projectId: string, references: ReferencePair[], signal?: AbortSignal) {
  const body = JSON.stringify({
    references: references.map(({ referenceType, referenceId }) => ({ referenceType, referenceId }))
  });
  return call<{ data?: ResolvedReference[] }>(`${projectBase(organisationId, projectId)}/resolve-references`, {
    method: 'POST',
    body,
    signal
  });
}

export function listRecordAttachments(organisationId: string, projectId: string, recordId: string, signal?: AbortSignal) {
  return call<{ data?: Attachment[] }>(`${recordBase(organisationId, projectId, recordId)}/attachments`, {
    headers: JSON_ACCEPT,
    signal
  });
}

export interface NewReferenceAttachment extends ReferencePair {
  fileName: string;
}

export function addReferenceAttachment(organisationId: string, projectId: string, recordId: string, reference: NewReferenceAttachment) {
  const { referenceType, referenceId, fileName } = reference;
  return call<{ attachment?: Attachment }>(`${recordBase(organisationId, projectId, recordId)}/attachments`, {
    method: 'POST',
    body: JSON.stringify({ referenceType, referenceId, fileName })
  });
}

/** Attaches a file already stored for this project; the service reads its name, size and type. */
export function addFileAttachment(organisationId: string, projectId: string, recordId: string, storageKey: string) {
  return call<{ attachment?: Attachment }>(`${recordBase(organisationId, projectId, recordId)}/attachments`, {
    method: 'POST',
    body: JSON.stringify({ storageKey })
  });
}

export function removeAttachment(organisationId: string, projectId: string, recordId: string, attachmentId: string) {
  return call<object>(`${recordBase(organisationId, projectId, recordId)}/attachments/${segment(attachmentId)}`, {
    method: 'DELETE'
  });
}

/** One attach-dialog source's list. */
export function fetchSourceList(path: string, signal?: AbortSignal) {
  return call<Record<string, unknown>>(path, { headers: JSON_ACCEPT, signal });
}

/** A file's bytes, through the request helper so the desktop sends the session. */
export function fetchFile(address: string, signal?: AbortSignal): Promise<Response> {
  return apiFetch(address, { signal });
}
