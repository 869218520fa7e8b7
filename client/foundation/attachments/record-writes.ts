// The writes of a record's attachment block, each ending in the toast the user reads. Each
// returns true when the record's attachments changed.

import { errorText, showError, showSuccess, thrownText } from '$foundation/api/messages';
import { deleteFromStorage, fileForm, recordFileKey, storageUploadPath } from '$foundation/api/storage';
import { sendUpload, type ProgressHandler, type UploadSender } from '$foundation/api/upload-transport';
import { addFileAttachment, addReferenceAttachment, removeAttachment, succeeded, type Attachment } from './api';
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

export async function attachReference(scope: RecordScope, reference: Reference, deps: WriteDeps = defaults): Promise<boolean> {
  const failed = 'Failed to add attachment';
  try {
    const reply = await addReferenceAttachment(scope.organisationId, scope.projectId, scope.recordId, reference);
    if (!succeeded(reply)) {
      deps.error(errorText(reply.body, failed));
      return false;
    }
  } catch {
    deps.error(failed);
    return false;
  }
  deps.success('Attachment added');
  return true;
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
  const failed = 'Failed to add attachment';
  try {
    const reply = await addFileAttachment(scope.organisationId, scope.projectId, scope.recordId, storedKey);
    if (!succeeded(reply)) {
      deps.error(errorText(reply.body, failed));
      await deps.discard(storedKey).catch(() => {});
      return false;
    }
  } catch {
    deps.error(failed);
    await deps.discard(storedKey).catch(() => {});
    return false;
  }
  deps.success('File uploaded');
  return true;
}

export async function detachAttachment(scope: RecordScope, attachment: Attachment, deps: WriteDeps = defaults): Promise<boolean> {
  const failed = 'Failed to remove attachment';
  try {
    const reply = await removeAttachment(scope.organisationId, scope.projectId, scope.recordId, attachment.id);
    if (!succeeded(reply)) {
      deps.error(errorText(reply.body, failed));
      return false;
    }
  } catch {
    deps.error(failed);
    return false;
  }
  deps.success('Attachment removed');
  return true;
}
