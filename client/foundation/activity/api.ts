// A record's activity and comments, through the one request helper. The service writes every
// entry itself; the client only reads them and posts comments.

import { callService, type Reply } from '$foundation/api/reply';
import type { ActivityEntry } from './activity-texts';

export { succeeded } from '$foundation/api/reply';

const recordPath = (organisationId: string, projectId: string, recordId: string) =>
  `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/records/${encodeURIComponent(recordId)}`;

export const recordActivityPath = (organisationId: string, projectId: string, recordId: string) =>
  `${recordPath(organisationId, projectId, recordId)}/activity`;

export const recordCommentsPath = (organisationId: string, projectId: string, recordId: string) =>
  `${recordPath(organisationId, projectId, recordId)}/comments`;

/** The record's entries, newest first. */
export function listRecordActivity(
  organisationId: string,
  projectId: string,
  recordId: string,
  signal?: AbortSignal
): Promise<Reply<{ data?: ActivityEntry[] }>> {
  return callService(recordActivityPath(organisationId, projectId, recordId), {
    method: 'GET',
    headers: { Accept: 'application/json' },
    signal
  });
}

/** Posts a comment; the reply carries the entry the service wrote for it. */
export function addRecordComment(
  organisationId: string,
  projectId: string,
  recordId: string,
  content: string
): Promise<Reply<{ data?: ActivityEntry }>> {
  return callService(recordCommentsPath(organisationId, projectId, recordId), {
    method: 'POST',
    body: JSON.stringify({ content })
  });
}
