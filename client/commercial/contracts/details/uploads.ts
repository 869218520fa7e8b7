// One file's way onto the contract: stored for the project under the contract's key, then
// attached. A file stored but refused as an attachment is taken back, so no stray file is left.

import { errorText, thrownText } from '$foundation/api/messages';
import { deleteFromStorage, fileForm, storageUploadPath } from '$foundation/api/storage';
import { sendUpload, type ProgressHandler, type UploadSender } from '$foundation/api/upload-transport';
import { succeeded, type Reply } from '$foundation/api/reply';
import type { ContractAttachment } from '$commercial/contracts/types';
import { addAttachment, type ContractScope } from './api';
import { contractFileKey } from './files';

export interface UploadDeps {
  send: UploadSender;
  attach: (scope: ContractScope, documentId: string, fileName: string) => Promise<Reply<{ attachment?: ContractAttachment }>>;
  discard: (key: string) => Promise<void>;
}

const defaults: UploadDeps = { send: sendUpload, attach: addAttachment, discard: deleteFromStorage };

export type UploadOutcome =
  | { ok: true; attachment: ContractAttachment | null; message: string }
  /** `error` is what the user reads; `reason` an underlying cause worth showing beneath it. */
  | { ok: false; error: string; reason?: string };

/** The reply's own words for a success, else the operation's. */
export const successText = (message: unknown, fallback: string) =>
  typeof message === 'string' && message.trim() ? message : fallback;

export const uploadFailedText = (fileName: string) => `Failed to upload ${fileName}`;

export async function uploadContractFile(
  scope: ContractScope,
  file: File,
  onProgress: ProgressHandler = () => {},
  deps: UploadDeps = defaults
): Promise<UploadOutcome> {
  const failed = uploadFailedText(file.name);
  const key = contractFileKey(scope.contractId, file.name);
  const path = storageUploadPath(key, file.type, { organisationId: scope.organisationId, projectId: scope.projectId });
  let storedKey: string;
  try {
    const stored = await deps.send(path, fileForm(file), onProgress);
    storedKey = typeof stored?.key === 'string' && stored.key ? stored.key : key;
  } catch (error) {
    const reason = thrownText(error, '');
    return reason ? { ok: false, error: failed, reason } : { ok: false, error: failed };
  }
  let outcome: UploadOutcome;
  try {
    const reply = await deps.attach(scope, storedKey, file.name);
    outcome = succeeded(reply)
      ? { ok: true, attachment: reply.body.attachment ?? null, message: successText(reply.body.message, 'Attachment added') }
      : { ok: false, error: errorText(reply.body, failed, 'error') };
  } catch {
    outcome = { ok: false, error: failed };
  }
  if (!outcome.ok) await deps.discard(storedKey).catch(() => {});
  return outcome;
}
