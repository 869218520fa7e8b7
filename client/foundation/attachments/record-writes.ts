// The writes of a record's attachment block, each ending in the toast the user reads. Each
// returns true when the record's attachments changed.

import { errorText, showError, showSuccess, thrownText } from '$foundation/api/messages';
import { deleteFromStorage, fileForm, recordFileKey, storageUploadPath } from '$foundation/api/storage';
import { sendUpload, type ProgressHandler, type UploadSender } from '$foundation/api/upload-transport';
import { addFileAttachment, addReferenceAttachment, removeAttachment, succeeded, type Attachment, type Reply } from './api';
import type { Reference } from './sources';

export interface RecordScope {
  organisationId: string;
  projectId: string;
  recordId: string;
}

export interface WriteDeps {
  send: UploadSender;
  /** Takes back a stored file that could not be attached, so it does not linger unreferenced. */
  discard(key: string): Promise<void>;
  success(text: string): void;
  error(text: string): void;
}

const defaults: WriteDeps = {
  send: sendUpload,
  discard: deleteFromStorage,
  success: (text) => void showSuccess(text),
  error: (text) => void showError(text)
};

/** The area under which a record's own uploads are stored. */
export const ATTACHMENT_AREA = 'attachments';

/**
 * Runs one write: the reply's own text (else `failed`) on refusal or a failed request, `done` on
 * success. True when the write went through.
 */
async function write(call: () => Promise<Reply<unknown>>, failed: string, done: string, deps: WriteDeps): Promise<boolean> {
  try {
    const reply = await call();
    if (!succeeded(reply)) {
      deps.error(errorText(reply.body, failed));
      return false;
    }
  } catch {
    deps.error(failed);
    return false;
  }
  deps.success(done);
  return true;
}

export function attachReference(scope: RecordScope, reference: Reference, deps: WriteDeps = defaults): Promise<boolean> {
  return write(
    () => addReferenceAttachment(scope.organisationId, scope.projectId, scope.recordId, reference),
    'Failed to add attachment',
    'Attachment added',
    deps
  );
}

/** Stores the file for this project under the record's key, then attaches the stored file. */
export async function uploadAttachment(
  scope: RecordScope,
  file: File,
  onProgress: ProgressHandler = () => {},
  deps: WriteDeps = defaults
): Promise<boolean> {
  const key = recordFileKey(ATTACHMENT_AREA, scope.recordId, file.name);
  const path = storageUploadPath(key, file.type, { organisationId: scope.organisationId, projectId: scope.projectId });
  let storedKey: string;
  try {
    const stored = await deps.send(path, fileForm(file), onProgress);
    storedKey = typeof stored?.key === 'string' && stored.key ? stored.key : key;
  } catch (error) {
    deps.error(thrownText(error, 'Upload failed'));
    return false;
  }
  const attached = await write(
    () => addFileAttachment(scope.organisationId, scope.projectId, scope.recordId, storedKey),
    'Failed to add attachment',
    'File uploaded',
    deps
  );
  if (!attached) await deps.discard(storedKey).catch(() => {});
  return attached;
}

export function detachAttachment(scope: RecordScope, attachment: Attachment, deps: WriteDeps = defaults): Promise<boolean> {
  return write(
    () => removeAttachment(scope.organisationId, scope.projectId, scope.recordId, attachment.id),
    'Failed to remove attachment',
    'Attachment removed',
    deps
  );
}
