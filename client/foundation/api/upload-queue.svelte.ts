// Uploading files to a record with a row per file: a placeholder row shows at once, then the
// files go up one after another; a failed file marks its row and the rest still upload.

import { showError, showSuccess } from './messages';
import { randomId } from './ids';
import { fileForm, storageUploadPath, type ProjectScope, type StoredFile } from './storage';
import { sendUpload, type UploadSender } from './upload-transport';

export type UploadStatus = 'uploading' | 'success' | 'error';

export interface UploadRow<A> {
  id: string;
  name: string;
  size: number;
  type: string;
  uploadedAt: string;
  status: UploadStatus;
  /** Percent, or -1 while it cannot be known. */
  progress: number;
  error?: string;
  /** The record's attachment once the file is attached. */
  attachment?: A;
}

/** How files of one record are stored and attached. */
export interface UploadPlan<A> {
  scope: ProjectScope;
  /** The record's key form, for example `contracts/{id}/{random}-{name}`. */
  keyFor(file: File): string;
  /** The record's own attachment call; its reply must carry `success` and `attachment`. */
  attach(stored: StoredFile, file: File): Promise<Response>;
}

export interface UploadQueueDeps {
  send: UploadSender;
  success: (text: string) => void;
  error: (text: string) => void;
}

const defaults: UploadQueueDeps = {
  send: sendUpload,
  success: (text) => void showSuccess(text),
  error: (text) => void showError(text)
};

async function attachment<A>(plan: UploadPlan<A>, stored: StoredFile, file: File): Promise<A> {
  const failed = new Error('Failed to attach file');
  let body: { success?: unknown; attachment?: A } | undefined;
  try {
    const response = await plan.attach(stored, file);
    body = (await response.json()) as typeof body;
  } catch {
    throw failed;
  }
  if (!body || body.success !== true || !body.attachment) throw failed;
  return body.attachment;
}

export class UploadQueue<A = unknown> {
  rows = $state<UploadRow<A>[]>([]);
  busy = $state(false);
  #deps: UploadQueueDeps;

  constructor(deps: Partial<UploadQueueDeps> = {}) {
    this.#deps = { ...defaults, ...deps };
  }

  #update(id: string, change: Partial<UploadRow<A>>): void {
    const index = this.rows.findIndex((row) => row.id === id);
    if (index >= 0) this.rows[index] = { ...this.rows[index], ...change };
  }

  async upload(files: File[], plan: UploadPlan<A>): Promise<void> {
    const queued = files.map((file) => {
      const row: UploadRow<A> = {
        id: randomId(),
        name: file.name,
        size: file.size,
        type: file.type,
        uploadedAt: new Date().toISOString(),
        status: 'uploading',
        progress: 0
      };
      return { file, row };
    });
    this.rows.push(...queued.map(({ row }) => row));
    this.busy = true;
    try {
      for (const { file, row } of queued) await this.#uploadOne(file, row.id, plan);
    } finally {
      this.busy = false;
    }
  }

  async #uploadOne(file: File, id: string, plan: UploadPlan<A>): Promise<void> {
    try {
      const path = storageUploadPath(plan.keyFor(file), file.type, plan.scope);
      const stored = await this.#deps.send(path, fileForm(file), (progress) => this.#update(id, { progress }));
      const attached = await attachment(plan, stored, file);
      this.#update(id, { status: 'success', progress: 100, attachment: attached });
      this.#deps.success(`Uploaded ${file.name}`);
    } catch (error) {
      const text = error instanceof Error && error.message ? error.message : 'Upload failed';
      this.#update(id, { status: 'error', error: text });
      this.#deps.error(`Failed to upload ${file.name}: ${text}`);
    }
  }

  /** Drops finished rows the view has taken over (or the user dismissed). */
  remove(id: string): void {
    this.rows = this.rows.filter((row) => row.id !== id);
  }
}
